#pragma once

#include "zelvan_transfer/core/transfer/monotonic_clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QTimer;

namespace transfer {

// A scheduled trailing emission that can be called off.
class ThrottleTimerHandle {
public:
    virtual ~ThrottleTimerHandle() = default;
    virtual void cancel() = 0;
};

// One one-shot timer on the event loop; destroying the handle cancels it too. A callback that throws is
// logged and stopped there, since nothing may unwind through the event loop.
class TimerThrottleHandle : public ThrottleTimerHandle {
public:
    TimerThrottleHandle(std::chrono::milliseconds delay, std::function<void()> callback);
    ~TimerThrottleHandle() override;

    void cancel() override;

private:
    std::unique_ptr<QTimer> m_timer;
};

using ThrottleScheduler =
    std::function<std::unique_ptr<ThrottleTimerHandle>(std::chrono::milliseconds, std::function<void()>)>;

ThrottleScheduler defaultThrottleScheduler();

// Leading and trailing throttle of one value: the first value goes out at once, and at the end of each
// interval the newest value offered during it. Two emissions are always at least `interval` apart.
template <typename T>
class Throttler {
public:
    Throttler(std::chrono::milliseconds interval, std::function<void(const T &)> emit,
              MonotonicClock clock = systemMonotonicClock(),
              ThrottleScheduler scheduler = defaultThrottleScheduler())
        : m_interval(interval)
        , m_emit(std::move(emit))
        , m_clock(std::move(clock))
        , m_scheduler(std::move(scheduler)) {}

    Throttler(const Throttler &) = delete;
    Throttler &operator=(const Throttler &) = delete;

    void submit(T value) {
        const auto now = m_clock();
        if (m_lastEmit && now < *m_lastEmit + m_interval) {
            m_pending = std::move(value);
            if (!m_timer) {
                const auto delay =
                    std::chrono::ceil<std::chrono::milliseconds>(*m_lastEmit + m_interval - now);
                m_timer = m_scheduler(delay, [this] { emitPending(); });
            }
            return;
        }
        cancelPending();
        m_lastEmit = now;
        m_emit(value);
    }

    // The owner delivered a value by another path: the next value within the interval waits.
    void markEmitted() { m_lastEmit = m_clock(); }

    void cancelPending() {
        if (m_timer)
            m_timer->cancel();
        m_timer.reset();
        m_pending.reset();
    }

private:
    void emitPending() {
        m_timer.reset();
        if (!m_pending)
            return;
        const T value = std::move(*m_pending);
        m_pending.reset();
        m_lastEmit = m_clock();
        m_emit(value);
    }

    std::chrono::milliseconds m_interval;
    std::function<void(const T &)> m_emit;
    MonotonicClock m_clock;
    ThrottleScheduler m_scheduler;
    std::optional<std::chrono::steady_clock::time_point> m_lastEmit;
    // Engaged exactly while a value waits, so an empty value of a nullable T can wait too.
    std::optional<T> m_pending;
    std::unique_ptr<ThrottleTimerHandle> m_timer;
};

} // namespace transfer
