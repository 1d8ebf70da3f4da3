#include "zelvan_transfer/core/models/pending_incoming_request.h"

#include <utility>
#include <vector>

namespace transfer {

struct IncomingDecision::State {
    std::optional<bool> result;
    std::vector<std::function<void(bool)>> waiting;
};

IncomingDecision::IncomingDecision()
    : m_state(std::make_shared<State>()) {}

bool IncomingDecision::complete(bool accepted) const {
    if (m_state->result)
        return false;
    m_state->result = accepted;
    // A callback may drop the last other copy of this decision; the state lives until they all ran.
    const std::shared_ptr<State> keep = m_state;
    for (const auto &callback : std::exchange(keep->waiting, {}))
        callback(accepted);
    return true;
}

std::optional<bool> IncomingDecision::result() const {
    return m_state->result;
}

void IncomingDecision::onResult(std::function<void(bool)> callback) const {
    if (m_state->result)
        callback(*m_state->result);
    else
        m_state->waiting.push_back(std::move(callback));
}

} // namespace transfer
