#pragma once

#include <QTest>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Where a running task's result or error lands, so a test can act while the task runs and check it after.
template <typename T>
struct TaskOutcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QCoro::Task<void> runner;
};

template <typename T>
std::shared_ptr<TaskOutcome<T>> startTask(QCoro::Task<T> task) {
    auto outcome = std::make_shared<TaskOutcome<T>>();
    outcome->runner = [](QCoro::Task<T> running, TaskOutcome<T> *into) -> QCoro::Task<void> {
        try {
            into->value.emplace(co_await running);
        } catch (...) {
            into->error = std::current_exception();
        }
        into->done = true;
    }(std::move(task), outcome.get());
    return outcome;
}
