/*
 * Turns a running byte total into rates between successive samples. Each accepted sample becomes
 * the baseline of the next, and old rates are dropped by age and then by number. reset() forgets
 * both the rates and the baseline.
 */
#include "zelvan_ondrix/ui/curve/speed_curve_sampler.h"

namespace ondrix::ui {

SpeedCurveSampler::SpeedCurveSampler(transfer::MonotonicClock clock, std::chrono::milliseconds window,
                                     int maxSamples)
    : m_clock(std::move(clock))
    , m_window(window)
    , m_maxSamples(maxSamples) {}

std::optional<double> SpeedCurveSampler::sample(qint64 totalBytes) {
    const TimePoint now = m_clock();
    // A first or falling total only sets the baseline, so no negative rate arises.
    if (!m_lastBytes || !m_lastAt || totalBytes < *m_lastBytes) {
        m_lastBytes = totalBytes;
        m_lastAt = now;
        return std::nullopt;
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(now - *m_lastAt).count();
    // The baseline stays, so these bytes count in the next sample.
    if (elapsed < 1)
        return std::nullopt;
    // 1,000,000 new bytes in 500 ms give 2,000,000 bytes per second.
    const double rate =
        totalBytes > *m_lastBytes ? double(totalBytes - *m_lastBytes) / (double(elapsed) / 1'000'000.0) : 0.0;
    m_samples.push_back({now, rate});
    m_lastBytes = totalBytes;
    m_lastAt = now;
    prune(now);
    return rate;
}

QList<double> SpeedCurveSampler::values() const {
    QList<double> rates;
    rates.reserve(qsizetype(m_samples.size()));
    for (const Sample &sample : m_samples)
        rates << sample.bytesPerSecond;
    return rates;
}

void SpeedCurveSampler::reset() {
    m_samples.clear();
    m_lastBytes.reset();
    m_lastAt.reset();
}

void SpeedCurveSampler::prune(TimePoint now) {
    while (!m_samples.empty() && m_samples.front().time < now - m_window)
        m_samples.pop_front();
    while (m_samples.size() > std::size_t(m_maxSamples))
        m_samples.pop_front();
}

} // namespace ondrix::ui
