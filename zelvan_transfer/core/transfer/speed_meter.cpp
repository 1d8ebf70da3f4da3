/*
 * Measures a byte rate over windows of time and formats sizes, rates and remaining times as text.
 * Bytes add up until a call finds the window long enough; that call works out the rate, blends it
 * in and opens the next window. The rate therefore changes only when bytes are added and keeps its
 * last value during a stall.
 */
#include "zelvan_transfer/core/transfer/speed_meter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace transfer {

SpeedMeter::SpeedMeter(MonotonicClock clock)
    : m_clock(std::move(clock)) {}

void SpeedMeter::addBytes(qint64 count) {
    const auto now = m_clock();
    if (!m_windowStart)
        m_windowStart = now;
    m_windowBytes += count;
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - *m_windowStart);
    if (elapsed < window)
        return;
    // Divides by the time that really passed, which may be well over the window when calls are
    // rare.
    const double seconds = double(std::max<qint64>(elapsed.count(), 1)) / 1e6;
    const double rate = double(m_windowBytes) / seconds;
    // Zero means no rate yet, so the first window counts in full. Later, 1000 shown and 2000
    // measured give 750 + 500 = 1250.
    m_bytesPerSecond = m_bytesPerSecond > 0 ? m_bytesPerSecond * (1 - smoothing) + rate * smoothing : rate;
    m_windowBytes = 0;
    m_windowStart = now;
}

QString SpeedMeter::formatBytes(qint64 bytes) {
    static const std::array<QString, 5> units{u"B"_qs, u"KB"_qs, u"MB"_qs, u"GB"_qs, u"TB"_qs};
    double value = double(bytes);
    std::size_t unit = 0;
    while (value >= 1024 && unit < units.size() - 1) {
        value /= 1024;
        ++unit;
    }
    const QString suffix = u' ' + units[unit];
    if (unit == 0)
        return QString::number(bytes) + suffix;
    if (value >= 100)
        return QString::number(std::llround(value)) + suffix;
    // value × 10 is exact here (value < 100 with few significant bits), so llround sees true halves.
    const long long tenths = std::llround(value * 10);
    return QString::number(tenths / 10) + u'.' + QString::number(tenths % 10) + suffix;
}

QString SpeedMeter::formatSpeed(double bytesPerSecond) {
    return formatBytes(std::llround(bytesPerSecond)) + u"/s"_qs;
}

QString SpeedMeter::formatEta(std::optional<qint64> seconds) {
    if (!seconds)
        return u"--"_qs;
    const qint64 s = *seconds;
    if (s < 60)
        return QString::number(s) + u's';
    if (s < 3600)
        return u"%1m %2s"_qs.arg(s / 60).arg(s % 60);
    return u"%1h %2m"_qs.arg(s / 3600).arg(s / 60 % 60);
}

std::optional<qint64> SpeedMeter::secondsLeft(qint64 remainingBytes, double bytesPerSecond) {
    // Written as a negation so that NaN gives no estimate either.
    if (!(bytesPerSecond > 0))
        return std::nullopt;
    // A negative remainder counts as zero; 10 bytes at 4 per second take 2.5 s and give 3.
    return qint64(std::ceil(double(std::max<qint64>(remainingBytes, 0)) / bytesPerSecond));
}

} // namespace transfer
