/*
 * Paints a miniature page in the light or the dark tokens, or both split along a diagonal when the
 * mode follows the system. Changed properties request a repaint through one signal; painting clips
 * to the rounded outline, draws the page once or twice, then strokes the border on top, outside
 * the clip.
 */
#include "vekton_ui/quick/mode_thumbnail.h"

#include "vekton_ui/quick/appearance_rules.h"
#include "vekton_ui/quick/surface_items.h"

#include <QPainter>

VekModeThumbnail::VekModeThumbnail(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &VekModeThumbnail::changed, this, [this] { update(); });
}

void VekModeThumbnail::setLight(const VekTokens &tokens) {
    m_light = tokens;
    Q_EMIT changed();
}

void VekModeThumbnail::setDark(const VekTokens &tokens) {
    m_dark = tokens;
    Q_EMIT changed();
}

void VekModeThumbnail::paint(QPainter *painter) {
    const QRectF frame(0, 0, width(), height());
    const QPainterPath shape = vekOutlinePath(frame, VekOutline::Squircle, 14);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->save();
    painter->setClipPath(shape);
    if (m_mode == VekThemeMode::System) {
        QPainterPath upperLeft;
        // The two triangles share the diagonal from top right to bottom left, so together they
        // cover the frame.
        upperLeft.addPolygon(QPolygonF{frame.topLeft(), frame.topRight(), frame.bottomLeft()});
        QPainterPath lowerRight;
        lowerRight.addPolygon(QPolygonF{frame.topRight(), frame.bottomRight(), frame.bottomLeft()});
        painter->save();
        painter->setClipPath(upperLeft, Qt::IntersectClip);
        paintPage(painter, frame, m_light);
        // Drops the upper triangle's clip but keeps the outline's; intersecting both triangles
        // would leave no area for the dark page.
        painter->restore();
        painter->setClipPath(lowerRight, Qt::IntersectClip);
        paintPage(painter, frame, m_dark);
    } else {
        paintPage(painter, frame, m_mode == VekThemeMode::Dark ? m_dark : m_light);
    }
    painter->restore();
    if (m_borderWidth > 0) {
        // A pen is centred on its path, so moving the path in by half the width keeps the whole
        // stroke inside the item.
        const double inset = m_borderWidth / 2;
        painter->setPen(QPen(m_borderColor, m_borderWidth));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(
            vekOutlinePath(frame.adjusted(inset, inset, -inset, -inset), VekOutline::Squircle, 14));
    }
}

// A canvas with a raised panel holding two lines of text, and an accent button below at the right.
void VekModeThumbnail::paintPage(QPainter *painter, const QRectF &rect, const VekTokens &tokens) const {
    painter->setPen(Qt::NoPen);
    painter->fillPath(vekOutlinePath(rect, VekOutline::Squircle, 12), tokens.canvas());
    const QRectF content = rect.adjusted(8, 8, -8, -8);
    const QRectF accent(content.right() - 34, content.bottom() - 12, 34, 12);
    // The panel ends 6 above the button. At a height of 80 the content spans 8 to 72, the button
    // starts at 60 and the panel is 46 high; at 34 or less no panel is drawn.
    const QRectF panel(content.left(), content.top(), content.width(), accent.top() - 6 - content.top());
    if (panel.height() > 0) {
        painter->fillPath(vekOutlinePath(panel, VekOutline::Squircle, 8), tokens.surfaceRaised());
        painter->setPen(QPen(tokens.hairline(), 0.5));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(vekOutlinePath(panel.adjusted(0.25, 0.25, -0.25, -0.25), VekOutline::Squircle, 8));
        painter->setPen(Qt::NoPen);
        QColor faint = tokens.textTertiary();
        // Scales the token's own alpha, so a colour that is already translucent becomes fainter
        // still.
        faint.setAlphaF(faint.alphaF() * 0.6f);
        const QPointF line(panel.left() + 6, panel.top() + 6);
        painter->setBrush(tokens.textTertiary());
        // The cap keeps 6 free on both sides: in a panel 40 wide the line is 28 long, not 30.
        painter->drawRoundedRect(QRectF(line, QSizeF(std::min(30.0, panel.width() - 12), 4)), 2, 2);
        painter->setBrush(faint);
        painter->drawRoundedRect(QRectF(line + QPointF(0, 8), QSizeF(std::min(46.0, panel.width() - 12), 4)),
                                 2, 2);
    }
    painter->fillPath(vekOutlinePath(accent, VekOutline::Squircle, 8), tokens.accentColor());
}
