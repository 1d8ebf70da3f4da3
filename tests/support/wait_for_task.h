#pragma once

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

namespace wait_for_task_detail {

template <typename T>
using Slot = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

struct Outcome {
    QEventLoop loop;
    bool finished = false;
    std::exception_ptr failure;
};

template <typename T>
QCoro::Task<> awaitInto(QCoro::Task<T> &task, Slot<T> &value, Outcome &outcome) {
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            value = co_await task;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    outcome.finished = true;
    outcome.loop.quit();
}

} // namespace wait_for_task_detail

// Runs the event loop until `task` has finished and returns its value or rethrows its exception with its
// own type (QCoro::waitFor never returns when the task throws).
template <typename T>
T waitForTask(QCoro::Task<T> &task) {
    wait_for_task_detail::Outcome outcome;
    wait_for_task_detail::Slot<T> value{};
    auto runner = wait_for_task_detail::awaitInto(task, value, outcome);
    if (!outcome.finished)
        outcome.loop.exec();
    if (outcome.failure)
        std::rethrow_exception(outcome.failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*value);
}

template <typename T>
T waitForTask(QCoro::Task<T> &&task) {
    return waitForTask(task);
}
