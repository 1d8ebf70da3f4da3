/*
 * Paints and operates the picker controls: a hue wheel, a slider and a track of font steps. The
 * two controls keep no value of their own making: pointer and key input is turned into a value by
 * the geometry classes and emitted, the owner sets the property, and changed() then repaints the
 * control at its new position. Painting and hit testing use the same geometry class with the same
 * sizes, which keeps the thumb under the pointer. Pressed, hovered and dragging states are the
 * only ones changed here directly.
 */
#include "vekton_ui/quick/picker_items.h"

#include "vekton_ui/core/appearance/geometry.h"
#include "vekton_ui/core/appearance/palette.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

namespace {

// Does not clamp: callers must pass an alpha between 0 and 1.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// A Gaussian-blurred disc, as a radial gradient: full inside radius - 3 sigma, half at the radius, none
// beyond radius + 2 sigma.
void drawSoftShadow(QPainter *painter, QPointF centre, double radius, double sigma, const QColor &color) {
    // The stops are fractions of this outer radius. A radius of 10 with sigma 1 gives 12, with
    // stops at 0.75, 0.83 and 1; the lower bound of 0 below covers a sigma larger than the radius.
    const double outer = radius + 2 * sigma;
    QRadialGradient gradient(centre, outer);
    gradient.setColorAt(0, color);
    gradient.setColorAt(std::max(0.0, (radius - sigma) / outer), color);
    gradient.setColorAt(radius / outer, withAlpha(color, color.alphaF() / 2));
    gradient.setColorAt(1, withAlpha(color, 0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(gradient);
    painter->drawEllipse(centre, outer, outer);
}

// An item outside a window has no ratio to ask for and counts as 1.
double devicePixelRatio(const QQuickItem *item) {
    return item->window() ? item->window()->effectiveDevicePixelRatio() : 1.0;
}

} // namespace

VekHueWheel::VekHueWheel(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void VekHueWheel::paint(QPainter *painter) {
    const double diameter = std::min(width(), height());
    if (diameter <= 0)
        return;
    const double ratio = devicePixelRatio(this);
    const int pixels = std::max(1, static_cast<int>(std::ceil(diameter * ratio)));
    // Every pixel takes the sweep's colour at its own angle, so the wheel turns exactly as the geometry
    // says, whatever direction the painter's conical gradient would take.
    if (m_sweep.width() != pixels) {
        // Refilled only when the size in device pixels changes, because the loop works out a
        // colour for every pixel. Moving the item or repainting it reuses the image.
        m_sweep = QImage(pixels, pixels, QImage::Format_RGB32);
        const QPointF centre(pixels / 2.0, pixels / 2.0);
        for (int y = 0; y < pixels; ++y) {
            // A pixel of this format is four bytes, so a line can be written as QRgb values. The
            // 0.5 below samples each pixel at its centre.
            auto *line = reinterpret_cast<QRgb *>(m_sweep.scanLine(y));
            for (int x = 0; x < pixels; ++x)
                line[x] =
                    VekSweepGeometry::colorAt(vekHueWheelColors(), centre, QPointF(x + 0.5, y + 0.5)).rgb();
        }
    }
    const QPointF origin((width() - diameter) / 2, (height() - diameter) / 2);
    QBrush brush(m_sweep);
    // The scale acts before the translation: image pixels shrink to item units, then move to the
    // disc's corner. At ratio 2 an image of 100 pixels covers a diameter of 50.
    brush.setTransform(QTransform::fromTranslate(origin.x(), origin.y()).scale(1 / ratio, 1 / ratio));
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawEllipse(QRectF(origin, QSizeF(diameter, diameter)));
}

VekPaintedControl::VekPaintedControl(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Without this the item would get no mouse presses.
    setAcceptedMouseButtons(Qt::LeftButton);
    setActiveFocusOnTab(true);
}

void VekPaintedControl::focusInEvent(QFocusEvent *event) {
    QQuickPaintedItem::focusInEvent(event);
    update();
}

void VekPaintedControl::focusOutEvent(QFocusEvent *event) {
    QQuickPaintedItem::focusOutEvent(event);
    update();
}

VekSlider::VekSlider(QQuickItem *parent)
    : VekPaintedControl(parent) {
    // Needed for the hover handlers below to be called.
    setAcceptHoverEvents(true);
    // Leaves room for the halo, which is 40 across.
    setImplicitHeight(48);
    connect(this, &VekSlider::changed, this, [this] { update(); });
}

void VekSlider::paint(QPainter *painter) {
    const VekStripGeometry geometry(size(), m_from, m_to);
    const QRectF track = geometry.track();
    const QPointF thumb(geometry.xFor(m_value), height() / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);

    QPainterPath stadium;
    stadium.addRoundedRect(track, track.height() / 2, track.height() / 2);
    if (!m_colors.isEmpty()) {
        QLinearGradient gradient(track.left(), 0, track.right(), 0);
        // At least 1, so that a single colour lands at 0 / 1 instead of dividing by zero. Three
        // colours land at 0, 0.5 and 1.
        const qsizetype last = std::max<qsizetype>(1, m_colors.size() - 1);
        for (qsizetype i = 0; i < m_colors.size(); ++i)
            gradient.setColorAt(static_cast<double>(i) / static_cast<double>(last), m_colors.at(i));
        painter->fillPath(stadium, gradient);
    } else {
        painter->fillPath(stadium, m_inactiveColor);
        painter->save();
        // The whole stadium is filled a second time but cut at the thumb's centre. That keeps the
        // rounded left end, and the thumb covers the straight cut.
        painter->setClipRect(QRectF(0, 0, thumb.x(), height()));
        painter->fillPath(stadium, m_activeColor);
        painter->restore();
    }

    if (m_pressed || m_hovered || hasActiveFocus()) {
        painter->setBrush(m_haloColor);
        painter->drawEllipse(thumb, 20, 20);
    }
    // The order matters from here: the shadow lies over the halo, the thumb over its shadow.
    drawSoftShadow(painter, thumb + QPointF(0, 1), 10, 1, QColor(0, 0, 0, 60));
    painter->setBrush(m_thumbColor);
    painter->drawEllipse(thumb, 10, 10);
    if (hasActiveFocus()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(m_thumbColor, 2));
        // With a pen 2 wide the ring's inner edge is at 13, which leaves a gap of 3 around the
        // thumb.
        painter->drawEllipse(thumb, 14, 14);
    }
}

double VekSlider::snapped(double value) const {
    // `from` may be larger than `to`, while std::clamp requires its bounds in order.
    const double clamped = std::clamp(value, std::min(m_from, m_to), std::max(m_from, m_to));
    if (m_divisions <= 0)
        return clamped;
    // Negative when the range runs backwards, which the rounding copes with since both differences
    // change sign. From 0 to 10 in 4 divisions the step is 2.5, so 6 becomes 2.4 steps, rounds to
    // 2 and gives 5.
    const double step = (m_to - m_from) / m_divisions;
    return m_from + std::round((clamped - m_from) / step) * step;
}

// Compares with the value the owner last set and does not store the new one, so a drag within one
// division stays silent once the owner has followed.
void VekSlider::report(double value) {
    if (value != m_value)
        Q_EMIT moved(value);
}

// Release and loss of the grab both end up here; the early return keeps a second call from
// emitting again.
void VekSlider::setPressed(bool pressed) {
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    update();
    Q_EMIT pressedChanged();
}

void VekSlider::mousePressEvent(QMouseEvent *event) {
    forceActiveFocus(Qt::MouseFocusReason);
    // A vertical flick of the page around must not take the drag over.
    setKeepMouseGrab(true);
    // Set before the first report, so that a handler of moved() already sees the slider as
    // pressed.
    setPressed(true);
    // There is no drag threshold: the press itself moves the thumb to the pointer.
    report(snapped(VekStripGeometry(size(), m_from, m_to).valueAt(event->position().x())));
    event->accept();
}

void VekSlider::mouseMoveEvent(QMouseEvent *event) {
    report(snapped(VekStripGeometry(size(), m_from, m_to).valueAt(event->position().x())));
}

void VekSlider::mouseReleaseEvent(QMouseEvent *) {
    setKeepMouseGrab(false);
    setPressed(false);
}

// Another item has taken the grab, so no release will follow; without this the slider would stay
// pressed.
void VekSlider::mouseUngrabEvent() {
    setPressed(false);
}

void VekSlider::hoverEnterEvent(QHoverEvent *) {
    m_hovered = true;
    update();
}

void VekSlider::hoverLeaveEvent(QHoverEvent *) {
    m_hovered = false;
    update();
}

void VekSlider::step(double steps) {
    // A screen reader may ask a disabled slider too.
    if (!isEnabled())
        return;
    // A stepSize of zero or less counts as 1. Snapping also stops at the ends: 0.95 plus 0.1 in a
    // range of 0 to 1 reports 1.
    report(snapped(m_value + steps * (m_stepSize > 0 ? m_stepSize : 1)));
}

void VekSlider::increase() {
    step(1);
}

void VekSlider::decrease() {
    step(-1);
}

void VekSlider::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        decrease();
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        increase();
        break;
    case Qt::Key_PageDown:
        step(-10);
        break;
    case Qt::Key_PageUp:
        step(10);
        break;
    case Qt::Key_Home:
        report(snapped(m_from));
        break;
    case Qt::Key_End:
        report(snapped(m_to));
        break;
    default:
        // Leaves the key to the parent items; accepting it here would swallow Tab and shortcuts.
        event->ignore();
        return;
    }
    event->accept();
}

VekFontStepsTrack::VekFontStepsTrack(QQuickItem *parent)
    : VekPaintedControl(parent) {
    connect(this, &VekFontStepsTrack::changed, this, [this] { update(); });
}

void VekFontStepsTrack::paint(QPainter *painter) {
    const VekStepsGeometry geometry(width());
    // The middle of the part below trackTop: with a height of 60 and a top of 20 this is 40.
    const double y = m_trackTop + (height() - m_trackTop) / 2;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(m_tickColor, 1));
    painter->drawLine(QPointF(geometry.x(0), y), QPointF(geometry.x(VekStepsGeometry::count - 1), y));
    for (int i = 0; i < VekStepsGeometry::count; ++i)
        painter->drawLine(QPointF(geometry.x(i), y - 6), QPointF(geometry.x(i), y + 6));
    // Clamped for drawing only; m_step keeps whatever the owner has set.
    const QPointF knob(geometry.x(std::clamp(m_step, 0, VekStepsGeometry::count - 1)), y);
    drawSoftShadow(painter, knob + QPointF(0, 1), 13, 3, QColor(0, 0, 0, 66));
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_knobColor);
    painter->drawEllipse(knob, 13, 13);
    if (hasActiveFocus()) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(m_focusColor, 2));
        painter->drawEllipse(knob, 17, 17);
    }
}

void VekFontStepsTrack::mousePressEvent(QMouseEvent *event) {
    forceActiveFocus(Qt::MouseFocusReason);
    setKeepMouseGrab(true);
    // Nothing is reported yet: the moves that follow decide between a tap, reported on release,
    // and a drag.
    m_pressedAt = event->position();
    m_dragging = false;
    event->accept();
}

void VekFontStepsTrack::mouseMoveEvent(QMouseEvent *event) {
    const double x = event->position().x();
    // Checked only until the drag begins, so coming back close to the pressed point still selects
    // steps. Small jitter of a finger stays a tap.
    if (!m_dragging && std::abs(x - m_pressedAt.x()) < QGuiApplication::styleHints()->startDragDistance())
        return;
    m_dragging = true;
    const int nearest = VekStepsGeometry(width()).nearest(x);
    if (nearest != m_step)
        Q_EMIT chosen(nearest);
}

void VekFontStepsTrack::mouseReleaseEvent(QMouseEvent *event) {
    setKeepMouseGrab(false);
    // A drag has already reported its steps while moving; only a tap is left to report.
    if (!m_dragging)
        Q_EMIT chosen(VekStepsGeometry(width()).nearest(event->position().x()));
    m_dragging = false;
}

void VekFontStepsTrack::increase() {
    // Tests the owner's step, so at the last tick the key is still accepted but emits nothing.
    if (m_step < VekStepsGeometry::count - 1)
        Q_EMIT chosen(m_step + 1);
}

void VekFontStepsTrack::decrease() {
    if (m_step > 0)
        Q_EMIT chosen(m_step - 1);
}

void VekFontStepsTrack::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
        decrease();
        break;
    case Qt::Key_Right:
    case Qt::Key_Up:
        increase();
        break;
    default:
        event->ignore();
        return;
    }
    event->accept();
}
