#include "zelvan_desktop/shared_run.h"

#include <QCoro/QCoroSignal>

std::shared_ptr<ZelvanSharedRun> ZelvanSharedRun::start(QCoro::Task<> task) {
    std::shared_ptr<ZelvanSharedRun> run(new ZelvanSharedRun);
    // The driving coroutine keeps the run alive until it has ended, whoever else lets go of it.
    drive(run, std::move(task));
    return run;
}

QCoro::Task<> ZelvanSharedRun::drive(std::shared_ptr<ZelvanSharedRun> self, QCoro::Task<> task) {
    try {
        co_await task;
    } catch (...) {
        self->m_error = std::current_exception();
    }
    self->m_finished = true;
    Q_EMIT self->ended();
}

QCoro::Task<> ZelvanSharedRun::result() {
    if (!m_finished)
        co_await qCoro(this, &ZelvanSharedRun::ended);
    if (m_error)
        std::rethrow_exception(m_error);
}
