#include "zelvan_ondrix/app/detached_task.h"

#include <QDebug>
#include <exception>

namespace ondrix {

namespace {

QCoro::Task<> logFailure(QCoro::Task<> task, const char *what) {
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        qDebug() << what << "failed:" << error.what();
    } catch (...) {
        qDebug() << what << "failed";
    }
}

} // namespace

void detach(QCoro::Task<> task, const char *what) {
    [[maybe_unused]] const QCoro::Task<> running = logFailure(std::move(task), what);
}

} // namespace ondrix
