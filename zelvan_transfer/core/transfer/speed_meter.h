#pragma once

#include "zelvan_transfer/core/transfer/monotonic_clock.h"

#include <QString>
#include <QtGlobal>
#include <optional>

namespace transfer {

// Smoothed byte rate of one upload: the rate of each complete 2 s window, blended into the shown rate.
// Also the formatters for every size, speed and remaining time the screens show.
class SpeedMeter {
public:
    static constexpr double smoothing = 0.25;
    static constexpr std::chrono::seconds window{2};

    explicit SpeedMeter(MonotonicClock clock = systemMonotonicClock());

    void addBytes(qint64 count);
    double bytesPerSecond() const { return m_bytesPerSecond; }

    // "0 B", "1.5 KB", "150 MB": steps of 1024, one decimal below 100; halves round away from zero.
    static QString formatBytes(qint64 bytes);
    // The rate rounded to whole bytes, as formatBytes, then "/s".
    static QString formatSpeed(double bytesPerSecond);
    // "--" when unknown, else "59s", "1m 0s" or "25h 1m".
    static QString formatEta(std::optional<qint64> seconds);
    // The whole seconds, rounded up, that `remainingBytes` take at `bytesPerSecond`; none without a rate.
    static std::optional<qint64> secondsLeft(qint64 remainingBytes, double bytesPerSecond);

private:
    MonotonicClock m_clock;
    double m_bytesPerSecond = 0;
    qint64 m_windowBytes = 0;
    std::optional<std::chrono::steady_clock::time_point> m_windowStart;
};

} // namespace transfer
