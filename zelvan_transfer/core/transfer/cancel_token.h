#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace transfer {

// A cooperative cancel flag: the caller of a send holds it, the sending code listens to it.
// Cancelling happens once; tokens are never reused.
class CancelToken {
public:
    using Listener = std::function<void()>;
    using ListenerId = std::uint64_t;

    bool isCancelled() const { return m_cancelled; }

    // On a cancelled token the listener runs at once and is not kept (the returned id is then unused).
    ListenerId addListener(Listener listener);
    void removeListener(ListenerId id);

    // Calls every listener in the order they were added, even when one throws; the first exception is
    // rethrown once all have run.
    void cancel();

private:
    struct Entry {
        ListenerId id;
        Listener listener;
    };
    bool m_cancelled = false;
    ListenerId m_nextId = 1;
    std::vector<Entry> m_listeners;
};

// Declared for the transports that talk to peers; nothing calls through them.
class DiscoveryTransport {
public:
    virtual ~DiscoveryTransport() = default;
};

class TransferTransport {
public:
    virtual ~TransferTransport() = default;
};

} // namespace transfer
