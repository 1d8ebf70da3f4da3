#pragma once

#include "zelvan_transfer/engine/http/http_client.h"
#include "zelvan_transfer/engine/http/work_lanes.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace transfer {

// Turns a callback-style operation into something a coroutine can co_await. The operation gets a `done`
// callback, which must be called exactly once; the waiting coroutine then resumes on a later turn of the
// event loop of its own thread, never inside the caller of `done`, so the caller may still touch its own
// state afterwards; `done` may be called from any thread. A coroutine destroyed while it waits is not
// resumed: the value is dropped.
template <typename T>
class Completion {
public:
    using Done = std::function<void(T)>;
    using Start = std::function<void(Done)>;

    explicit Completion(Start start)
        : m_start(std::move(start)) {}

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting) {
        m_start([waiting, slot = std::weak_ptr(m_value), loop = currentLoop()](T value) {
            loop.post([waiting, slot, value = std::move(value)]() mutable {
                if (const std::shared_ptr<std::optional<T>> kept = slot.lock()) {
                    *kept = std::move(value);
                    waiting.resume();
                }
            });
        });
    }

    T await_resume() { return std::move(**m_value); }

private:
    Start m_start;
    // Set on the waiting coroutine's loop only, and only while this object lives in its frame.
    std::shared_ptr<std::optional<T>> m_value = std::make_shared<std::optional<T>>();
};

// GCC 12 may destroy a temporary of a co_await expression twice when the coroutine suspends inside it;
// the engine's coroutines therefore await only named objects: `auto task = f(...); co_await task;`.

// One request on a client, awaited: the answer, or the client's error (or the body source's) rethrown.
inline QCoro::Task<HttpClientResponse> sendRequest(HttpClient &client, HttpClientRequest request) {
    using Outcome = std::pair<std::optional<HttpClientResponse>, std::exception_ptr>;
    Completion<Outcome> answered([&](Completion<Outcome>::Done done) {
        client.send(std::move(request),
                    [done](std::optional<HttpClientResponse> response, std::exception_ptr error) {
                        done({std::move(response), error});
                    });
    });
    Outcome outcome = co_await answered;
    if (outcome.second)
        std::rethrow_exception(outcome.second);
    co_return std::move(*outcome.first);
}

} // namespace transfer
