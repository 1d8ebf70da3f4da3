#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A disc filled with the hue-wheel colours swept clockwise from 3 o'clock: the circle that stands for no
// colour in particular.
class VekHueWheel : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit VekHueWheel(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

private:
    QImage m_sweep;
};

// A painted control: takes the left button and the keyboard focus (also by Tab), and repaints as the focus
// comes and goes, for its focus ring.
class VekPaintedControl : public QQuickPaintedItem {
    Q_OBJECT

public:
    explicit VekPaintedControl(QQuickItem *parent = nullptr);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// A slider of the kit: a track (a gradient when colours are given, else active and inactive parts), a
// thumb, and a halo while hovered, pressed or focused. It does not move by itself: a pointer or a key
// reports the new value through moved(), and the owner sets `value`. Arrow keys (and a screen reader's
// Increase and Decrease actions) step by stepSize, Page Up and Page Down by ten steps, Home and End go to
// the ends.
class VekSlider : public VekPaintedControl {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double from MEMBER m_from NOTIFY changed)
    Q_PROPERTY(double to MEMBER m_to NOTIFY changed)
    Q_PROPERTY(double value MEMBER m_value NOTIFY changed)
    Q_PROPERTY(double stepSize MEMBER m_stepSize NOTIFY changed)
    // Pointer values snap to this many equal divisions; 0 leaves them continuous.
    Q_PROPERTY(int divisions MEMBER m_divisions NOTIFY changed)
    Q_PROPERTY(QList<QColor> colors MEMBER m_colors NOTIFY changed)
    Q_PROPERTY(QColor activeColor MEMBER m_activeColor NOTIFY changed)
    Q_PROPERTY(QColor inactiveColor MEMBER m_inactiveColor NOTIFY changed)
    Q_PROPERTY(QColor thumbColor MEMBER m_thumbColor NOTIFY changed)
    Q_PROPERTY(QColor haloColor MEMBER m_haloColor NOTIFY changed)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)

public:
    explicit VekSlider(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
    bool pressed() const { return m_pressed; }
    Q_INVOKABLE void increase();
    Q_INVOKABLE void decrease();

Q_SIGNALS:
    void changed();
    void pressedChanged();
    void moved(double value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void hoverEnterEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void report(double value);
    void step(double steps);
    double snapped(double value) const;
    void setPressed(bool pressed);

    double m_from = 0;
    double m_to = 1;
    double m_value = 0;
    double m_stepSize = 1;
    int m_divisions = 0;
    QList<QColor> m_colors;
    QColor m_activeColor = Qt::transparent;
    QColor m_inactiveColor = Qt::transparent;
    QColor m_thumbColor = Qt::white;
    QColor m_haloColor = Qt::transparent;
    bool m_pressed = false;
    bool m_hovered = false;
};

// The font-size control's track: a line with eight ticks and a white knob on the current step. A tap
// reports the nearest step (also the current one); a drag reports each nearest step that differs from the
// one shown; the arrow keys report the next step either way. The owner sets `step`.
class VekFontStepsTrack : public VekPaintedControl {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step MEMBER m_step NOTIFY changed)
    // The line and the knob are drawn in the part below this; the whole item takes hits.
    Q_PROPERTY(double trackTop MEMBER m_trackTop NOTIFY changed)
    Q_PROPERTY(QColor tickColor MEMBER m_tickColor NOTIFY changed)
    Q_PROPERTY(QColor knobColor MEMBER m_knobColor NOTIFY changed)
    Q_PROPERTY(QColor focusColor MEMBER m_focusColor NOTIFY changed)

public:
    explicit VekFontStepsTrack(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
    // Report the next step up or down; nothing beyond the ends.
    Q_INVOKABLE void increase();
    Q_INVOKABLE void decrease();

Q_SIGNALS:
    void changed();
    void chosen(int step);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_step = 1;
    double m_trackTop = 0;
    QColor m_tickColor = Qt::gray;
    QColor m_knobColor = Qt::white;
    QColor m_focusColor = Qt::transparent;
    QPointF m_pressedAt;
    bool m_dragging = false;
};
