#pragma once

#include "zelvan_ondrix/ui/curve/speed_curve_sampler.h"

#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace ondrix::ui {

// The live speed curve of a card: samples the card's growing byte count every 500 ms and paints the rates
// of the last 24 s. Another session key starts a new, empty curve.
class LiveSpeedCurve : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sessionKey READ sessionKey WRITE setSessionKey NOTIFY sessionKeyChanged)
    Q_PROPERTY(double value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QColor lineColor MEMBER m_line WRITE setLineColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor canvasColor MEMBER m_canvas WRITE setCanvasColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor baselineColor MEMBER m_baseline WRITE setBaselineColor NOTIFY colorsChanged)
    Q_PROPERTY(int sampleCount READ sampleCount NOTIFY sampled)

public:
    static constexpr std::chrono::milliseconds interval{500};

    explicit LiveSpeedCurve(QQuickItem *parent = nullptr);

    const QString &sessionKey() const { return m_sessionKey; }
    void setSessionKey(const QString &key);
    double value() const { return m_value; }
    void setValue(double value);
    void setLineColor(const QColor &color);
    void setCanvasColor(const QColor &color);
    void setBaselineColor(const QColor &color);
    int sampleCount() const { return int(m_values.size()); }
    QList<double> values() const { return m_values; }
    // Takes one sample now, as the timer does.
    void sampleNow();

    void paint(QPainter *painter) override;

    // The clock of curves made from now on; none puts the system's back. For tests.
    static void setClockForTesting(transfer::MonotonicClock clock);

Q_SIGNALS:
    void sessionKeyChanged();
    void valueChanged();
    void colorsChanged();
    void sampled();

private:
    SpeedCurveSampler m_sampler;
    QTimer m_timer;
    QString m_sessionKey;
    double m_value = 0;
    bool m_started = false;
    QList<double> m_values;
    QColor m_line, m_canvas, m_baseline;
};

} // namespace ondrix::ui
