/*
 * Tells registered callbacks, once, that work should stop. A callback added before the cancel
 * waits in the list and one added after it runs at once; the cancelled flag decides between the
 * two.
 */
#include "zelvan_transfer/core/transfer/cancel_token.h"

#include "zelvan_transfer/core/core_log.h"
#include "zelvan_transfer/core/exception_text.h"

#include <algorithm>
#include <exception>

namespace transfer {

CancelToken::ListenerId CancelToken::addListener(Listener listener) {
    const ListenerId id = m_nextId++;
    if (m_cancelled) {
        listener();
        return id;
    }
    m_listeners.push_back({id, std::move(listener)});
    return id;
}

void CancelToken::removeListener(ListenerId id) {
    const auto it = std::find_if(m_listeners.begin(), m_listeners.end(),
                                 [id](const Entry &entry) { return entry.id == id; });
    if (it != m_listeners.end())
        m_listeners.erase(it);
}

void CancelToken::cancel() {
    if (m_cancelled)
        return;
    // Set before the first call, so a listener that calls cancel() again returns at once.
    m_cancelled = true;
    // A copy, since a listener may call removeListener during the loop and upset iteration over
    // the list itself; one removed that way is still called.
    const std::vector<Entry> snapshot = m_listeners;
    std::exception_ptr firstFailure;
    for (const Entry &entry : snapshot) {
        try {
            entry.listener();
        } catch (...) {
            // The caller hears of the first failing listener only; the others are told here.
            if (firstFailure)
                qCDebug(lcTransferCore) << "a further cancel listener failed:" << currentExceptionText();
            else
                firstFailure = std::current_exception();
        }
    }
    if (firstFailure)
        std::rethrow_exception(firstFailure);
}

} // namespace transfer
