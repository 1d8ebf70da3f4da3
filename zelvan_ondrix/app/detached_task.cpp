/*
 * Lets a coroutine run unattended by wrapping it in a second one that awaits it and turns any
 * exception into a debug line.
 */
#include "zelvan_ondrix/app/detached_task.h"

#include "zelvan/core/error_text.h"
#include "zelvan_ondrix/app/app_log.h"

#include <exception>

namespace ondrix {

namespace {

// `what` stays a bare pointer across the wait, so its text must outlive the task, as a string
// literal does.
QCoro::Task<> logFailure(QCoro::Task<> task, const char *what) {
    try {
        co_await std::move(task);
    } catch (...) {
        qCDebug(lcOndrixApp) << what << "failed:" << zelvanErrorText(std::current_exception());
    }
}

} // namespace

void detach(QCoro::Task<> task, const char *what) {
    [[maybe_unused]] const QCoro::Task<> running = logFailure(std::move(task), what);
}

} // namespace ondrix
