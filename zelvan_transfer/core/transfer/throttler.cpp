#include "zelvan_transfer/core/transfer/throttler.h"

#include "zelvan_transfer/core/core_log.h"
#include "zelvan_transfer/core/exception_text.h"

#include <QTimer>
#include <exception>

namespace transfer {

TimerThrottleHandle::TimerThrottleHandle(std::chrono::milliseconds delay, std::function<void()> callback)
    : m_timer(std::make_unique<QTimer>()) {
    m_timer->setSingleShot(true);
    // A coarse timer may fire early, which would bring two emissions closer than the interval.
    m_timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [callback = std::move(callback)] {
        // The callback may destroy this handle and its timer, so it runs from a copy of its own.
        const std::function<void()> run = callback;
        try {
            run();
        } catch (...) {
            qCWarning(lcTransferCore, "Throttled emission failed: %s", qPrintable(currentExceptionText()));
        }
    });
    m_timer->start(delay);
}

TimerThrottleHandle::~TimerThrottleHandle() = default;

void TimerThrottleHandle::cancel() {
    m_timer->stop();
}

ThrottleScheduler defaultThrottleScheduler() {
    return [](std::chrono::milliseconds delay, std::function<void()> callback) {
        return std::make_unique<TimerThrottleHandle>(delay, std::move(callback));
    };
}

} // namespace transfer
