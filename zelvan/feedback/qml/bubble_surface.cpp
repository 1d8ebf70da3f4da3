/*
 * Paints the bubble as a single closed path, clockwise from the end of the upper left corner, with
 * an arc at each corner. A change to any of the four properties emits changed, which schedules a
 * repaint.
 */
#include "zelvan/feedback/qml/bubble_surface.h"

#include <QPainter>
#include <QPainterPath>

ZelvanBubbleSurface::ZelvanBubbleSurface(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &ZelvanBubbleSurface::changed, this, [this] { update(); });
}

void ZelvanBubbleSurface::paint(QPainter *painter) {
    constexpr qreal round = 18;
    constexpr qreal sharp = 4;
    // The pen straddles the path, so half its width is kept free inside the item: a border of 2
    // insets the path by 1.
    const qreal inset = m_borderWidth / 2;
    const QRectF r = boundingRect().adjusted(inset, inset, -inset, -inset);
    const qreal topLeft = m_fromUser ? round : sharp;
    const qreal topRight = m_fromUser ? sharp : round;
    QPainterPath path;
    path.moveTo(r.left() + topLeft, r.top());
    path.lineTo(r.right() - topRight, r.top());
    // arcTo takes the full circle's box, hence twice the radius; 90 is the top of the circle and
    // -90 sweeps clockwise.
    path.arcTo(r.right() - 2 * topRight, r.top(), 2 * topRight, 2 * topRight, 90, -90);
    path.lineTo(r.right(), r.bottom() - round);
    path.arcTo(r.right() - 2 * round, r.bottom() - 2 * round, 2 * round, 2 * round, 0, -90);
    path.lineTo(r.left() + round, r.bottom());
    path.arcTo(r.left(), r.bottom() - 2 * round, 2 * round, 2 * round, 270, -90);
    path.lineTo(r.left(), r.top() + topLeft);
    path.arcTo(r.left(), r.top(), 2 * topLeft, 2 * topLeft, 180, -90);
    path.closeSubpath();
    painter->setRenderHint(QPainter::Antialiasing);
    // A QPen of width 0 would still draw a one-pixel line, so no border needs NoPen.
    painter->setPen(m_borderWidth > 0 ? QPen(m_borderColor, m_borderWidth) : Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawPath(path);
}
