#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <exception>
#include <memory>

// One asynchronous run whose end any number of callers await: each gets the same outcome, the run's
// failure included. The run goes on when every caller has stopped waiting.
class ZelvanSharedRun : public QObject {
    Q_OBJECT

public:
    static std::shared_ptr<ZelvanSharedRun> start(QCoro::Task<> task);

    bool finished() const { return m_finished; }
    // Completes when the run has ended; rethrows its failure.
    QCoro::Task<> result();

Q_SIGNALS:
    void ended();

private:
    ZelvanSharedRun() = default;
    static QCoro::Task<> drive(std::shared_ptr<ZelvanSharedRun> self, QCoro::Task<> task);

    bool m_finished = false;
    std::exception_ptr m_error;
};
