#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <memory>
#include <optional>

// Where a task started in the background ends, so a test can act while the task runs and check it after:
// its value or its error.
template <typename T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

namespace task_outcome_detail {

// Holds the outcome itself, so the outcome outlives a test that drops it before the task ends.
template <typename T>
QCoro::Task<> collect(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
    try {
        outcome->value.emplace(co_await task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace task_outcome_detail

template <typename T>
std::shared_ptr<TaskOutcome<T>> startTask(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    // The coroutine runs on by itself once its task object is gone.
    [[maybe_unused]] const QCoro::Task<> running = task_outcome_detail::collect(std::move(task), outcome);
    return outcome;
}
