/*
 * Samples a growing byte count on a timer and paints the resulting rates. setValue() only stores
 * the count; sampleNow() passes it to the sampler, copies the rates and asks for a repaint. The
 * first sample is queued from the constructor and starts the timer.
 */
#include "zelvan_ondrix/ui/curve/live_speed_curve.h"

#include "zelvan_ondrix/ui/curve/speed_curve_painter.h"

#include <QPainter>

namespace ondrix::ui {

namespace {

// An empty clock stands for the system's. Being a reference, it can be replaced by
// setClockForTesting(), which affects only curves constructed later.
transfer::MonotonicClock &testClock() {
    static transfer::MonotonicClock clock;
    return clock;
}

} // namespace

LiveSpeedCurve::LiveSpeedCurve(QQuickItem *parent)
    : QQuickPaintedItem(parent)
    , m_sampler(testClock() ? testClock() : transfer::systemMonotonicClock()) {
    setImplicitHeight(36);
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &LiveSpeedCurve::sampleNow);
    // The first count is remembered once the card has set its value, so that the first tick gives a rate.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_sampler.sample(qint64(m_value));
            m_started = true;
            m_timer.start();
        },
        Qt::QueuedConnection);
}

void LiveSpeedCurve::setClockForTesting(transfer::MonotonicClock clock) {
    testClock() = std::move(clock);
}

void LiveSpeedCurve::setSessionKey(const QString &key) {
    if (key == m_sessionKey)
        return;
    // A key set before the queued start has no curve to clear. After it, the current count becomes
    // the new baseline at once.
    const bool restart = m_started;
    m_sessionKey = key;
    if (restart) {
        m_sampler.reset();
        m_sampler.sample(qint64(m_value));
        m_values.clear();
        update();
        Q_EMIT sampled();
    }
    Q_EMIT sessionKeyChanged();
}

void LiveSpeedCurve::setValue(double value) {
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT valueChanged();
}

void LiveSpeedCurve::setLineColor(const QColor &color) {
    m_line = color;
    update();
    Q_EMIT colorsChanged();
}

void LiveSpeedCurve::setCanvasColor(const QColor &color) {
    m_canvas = color;
    update();
    Q_EMIT colorsChanged();
}

void LiveSpeedCurve::setBaselineColor(const QColor &color) {
    m_baseline = color;
    update();
    Q_EMIT colorsChanged();
}

void LiveSpeedCurve::sampleNow() {
    // Tests whether there is a rate, not its size: a stalled transfer gives 0.0 and is still
    // drawn.
    if (!m_sampler.sample(qint64(m_value)))
        return;
    m_values = m_sampler.values();
    update();
    Q_EMIT sampled();
}

void LiveSpeedCurve::paint(QPainter *painter) {
    paintSpeedCurve(*painter, size(), m_values, {m_line, speedCurveFill(m_line, m_canvas), m_baseline});
}

} // namespace ondrix::ui
