#pragma once

#include "zelvan_transfer/core/models/ordered_map.h"
#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_file.h"

#include <functional>
#include <memory>
#include <optional>

namespace transfer {

// A yes/no answer that is given once: the application gives it, the receiving server waits on it. Copies
// share the same answer.
class IncomingDecision {
public:
    IncomingDecision();

    // Gives the answer and runs the waiting callbacks; returns false, and changes nothing, when the answer
    // was already given.
    bool complete(bool accepted) const;
    std::optional<bool> result() const;
    // Runs `callback` with the answer once it is given, at once when it already is.
    void onResult(std::function<void(bool)> callback) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// An incoming request waiting for the user's answer.
class PendingIncomingRequest {
public:
    struct Fields {
        PeerDevice peer;                    // the sender
        OrderedMap<TransferFileMeta> files; // names already sanitised
        IncomingDecision decision;
    };

    explicit PendingIncomingRequest(Fields fields)
        : m_fields(std::move(fields)) {}

    const PeerDevice &peer() const { return m_fields.peer; }
    const OrderedMap<TransferFileMeta> &files() const { return m_fields.files; }
    const IncomingDecision &decision() const { return m_fields.decision; }

private:
    Fields m_fields;
};

} // namespace transfer
