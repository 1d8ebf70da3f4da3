#pragma once

#include "zelvan_transfer/core/transfer/monotonic_clock.h"

#include <QList>
#include <QtGlobal>
#include <chrono>
#include <deque>
#include <optional>

namespace ondrix::ui {

// Turns successive byte counts into timed rates, keeping those of the last `window` and at most `maxSamples`.
// Intervals are measured on a monotonic clock, so that a change of the wall clock never bends the curve.
class SpeedCurveSampler {
public:
    explicit SpeedCurveSampler(transfer::MonotonicClock clock = transfer::systemMonotonicClock(),
                               std::chrono::milliseconds window = std::chrono::seconds(24),
                               int maxSamples = 48);

    // The new rate in bytes per second when a sample was added. The first call, and a count lower than the
    // last, only remember the count.
    std::optional<double> sample(qint64 totalBytes);
    // The rates, oldest first.
    QList<double> values() const;
    void reset();

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Sample {
        TimePoint time;
        double bytesPerSecond;
    };
    void prune(TimePoint now);

    transfer::MonotonicClock m_clock;
    std::chrono::milliseconds m_window;
    int m_maxSamples;
    std::deque<Sample> m_samples;
    std::optional<qint64> m_lastBytes;
    std::optional<TimePoint> m_lastAt;
};

} // namespace ondrix::ui
