/*
 * Draws rounded surfaces and their shadows as small pictures that the scene graph stretches to the
 * item's size. A property change schedules an update; updatePaintNode() then asks the subclass for
 * a picture through makePicture(), which calls picture() with a margin and a paint callback.
 * Corners and borders stay inside the margins, and only the uniform middle is stretched. A new
 * texture is made only when the picture differs from the one shown, so resizing a large plain
 * surface mostly just moves the node's bounds.
 */
#include "vekton_ui/quick/surface_items.h"

#include "vekton_ui/core/theme/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQuickWindow>
#include <QSGNinePatchNode>
#include <algorithm>
#include <cmath>

namespace {

// How far each corner of the shape reaches along its two edges.
double cornerExtent(const QSizeF &size, VekOutline::Shape shape, double radius) {
    // Two corners share the shorter side, so none may take more than half of it.
    const double half = std::min(size.width(), size.height()) / 2.0;
    switch (shape) {
    case VekOutline::Stadium:
        return half;
    case VekOutline::Rounded:
        return std::min(radius, half);
    case VekOutline::SquircleTop:
        return std::min(VekShapes::squircleTopCorner(), half);
    case VekOutline::Squircle:
        // Handled by the return below, which also gives a result for a value outside the
        // enumeration.
        break;
    }
    return std::min(VekShapes::squircleCorner(radius), half);
}

// Three box passes per direction approximate a Gaussian of the given sigma on an alpha mask.
void blurAlpha(QImage &mask, double sigma) {
    // Three boxes of width n have a variance of 3 (n * n - 1) / 12, which equals sigma squared at
    // this width. For sigma 6 it is the root of 145, rounded to 12.
    const int box = std::max(1, static_cast<int>(std::lround(std::sqrt(4.0 * sigma * sigma + 1.0))));
    const int w = mask.width();
    const int h = mask.height();
    std::vector<int> line(static_cast<std::size_t>(std::max(w, h)));
    const auto pass = [&](uchar *start, int length, int stride) {
        // Works from a copy, because the results overwrite the pixels that later sums still need.
        for (int i = 0; i < length; ++i)
            line[static_cast<std::size_t>(i)] = start[i * stride];
        // The window is 2 * half + 1 wide, so it is odd and centred on its pixel: a box of 12
        // averages 13 pixels, and a box of 1 leaves the line as it is.
        const int half = box / 2;
        int sum = 0;
        // Sums the window centred one pixel before the line. The loop can then treat its first
        // pixel like the others, adding the pixel that enters and removing the one that leaves.
        // Pixels outside the line count as 0.
        for (int i = -half - 1; i < half; ++i)
            sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0;
        for (int i = 0; i < length; ++i) {
            const int in = i + half;
            const int out = i - half - 1;
            sum += in < length ? line[static_cast<std::size_t>(in)] : 0;
            sum -= out >= 0 ? line[static_cast<std::size_t>(out)] : 0;
            start[i * stride] = static_cast<uchar>(sum / (2 * half + 1));
        }
    };
    for (int round = 0; round < 3; ++round) {
        for (int y = 0; y < h; ++y)
            pass(mask.scanLine(y), w, 1);
        // Columns step by bytesPerLine, not by the width, since QImage pads its rows.
        for (int x = 0; x < w; ++x)
            pass(mask.bits() + x, h, static_cast<int>(mask.bytesPerLine()));
    }
}

} // namespace

// Each corner is one cubic whose two control points sit on the corner itself: the curvature rises
// continuously from the straight edge instead of jumping as on a circular arc.
QPainterPath vekOutlinePath(const QRectF &r, VekOutline::Shape shape, double radius) {
    QPainterPath path;
    const double half = std::min(r.width(), r.height()) / 2.0;
    if (shape == VekOutline::Stadium || shape == VekOutline::Rounded) {
        const double corner = shape == VekOutline::Stadium ? half : std::min(radius, half);
        path.addRoundedRect(r, corner, corner);
        return path;
    }
    const double e = cornerExtent(r.size(), shape, radius);
    // With 0 the two lower cubics shrink to a point, which leaves square corners at the bottom.
    const double bottom = shape == VekOutline::SquircleTop ? 0.0 : e;
    path.moveTo(r.left(), r.top() + e);
    // Half way along, the curve passes e / 8 from the corner on both axes: 2 units for an extent
    // of 16.
    path.cubicTo(r.topLeft(), r.topLeft(), QPointF(r.left() + e, r.top()));
    path.lineTo(r.right() - e, r.top());
    path.cubicTo(r.topRight(), r.topRight(), QPointF(r.right(), r.top() + e));
    path.lineTo(r.right(), r.bottom() - bottom);
    path.cubicTo(r.bottomRight(), r.bottomRight(), QPointF(r.right() - bottom, r.bottom()));
    path.lineTo(r.left() + bottom, r.bottom());
    path.cubicTo(r.bottomLeft(), r.bottomLeft(), QPointF(r.left(), r.bottom() - bottom));
    path.closeSubpath();
    return path;
}

VekPatchedItem::VekPatchedItem(QQuickItem *parent)
    : QQuickItem(parent) {
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
}

VekPatchedItem::Picture VekPatchedItem::picture(double margin, bool stretches,
                                                const std::function<void(QPainter &, QSizeF)> &paint) const {
    const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const int kept = static_cast<int>(std::ceil(margin * ratio));
    // Both margins and one pixel between them, the one that gets stretched.
    const int patch = 2 * kept + 1;
    const QSize full(static_cast<int>(std::ceil(width() * ratio)),
                     static_cast<int>(std::ceil(height() * ratio)));
    // A null image tells updatePaintNode() to remove the node.
    if (full.isEmpty())
        return {};
    Picture made;
    // Each axis is decided by itself, and a margin of 0 means full size along it. With a margin of
    // 13 at ratio 2, an item of 200 by 20 becomes 53 pixels wide with margins of 26, but keeps its
    // full 40 pixels of height.
    made.marginX = stretches && full.width() > patch ? kept : 0;
    made.marginY = stretches && full.height() > patch ? kept : 0;
    made.image = QImage(made.marginX > 0 ? patch : full.width(), made.marginY > 0 ? patch : full.height(),
                        QImage::Format_ARGB32_Premultiplied);
    // Makes the painter below work in item units, like the size handed to the callback.
    made.image.setDevicePixelRatio(ratio);
    made.image.fill(Qt::transparent);
    QPainter painter(&made.image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter,
          QSizeF(made.marginX > 0 ? patch / ratio : width(), made.marginY > 0 ? patch / ratio : height()));
    return made;
}

QSGNode *VekPatchedItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    // The cast holds because the only nodes returned from here are nine-patch nodes.
    auto *node = static_cast<QSGNinePatchNode *>(old);
    Picture made = makePicture();
    if (made.image.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createNinePatchNode();
        // A new node has no texture yet. Forgetting the last picture forces the branch below,
        // which an unchanged picture would otherwise skip.
        m_shown = {};
    }
    if (made.image != m_shown.image || made.marginX != m_shown.marginX || made.marginY != m_shown.marginY) {
        QSGTexture *texture = window()->createTextureFromImage(made.image);
        texture->setFiltering(QSGTexture::Linear);
        node->setTexture(texture);
        node->setPadding(made.marginX, made.marginY, made.marginX, made.marginY);
        node->setDevicePixelRatio(made.image.devicePixelRatio());
        // Moved last, since the lines above still read it.
        m_shown = std::move(made);
    }
    // Set on each pass: a stretched picture can stay the same while the item's size changes.
    node->setBounds(QRectF(0, 0, width(), height()));
    node->update();
    return node;
}

VekSurface::VekSurface(QQuickItem *parent)
    : VekPatchedItem(parent) {
    connect(this, &VekSurface::changed, this, &QQuickItem::update);
}

VekPatchedItem::Picture VekSurface::makePicture() const {
    // A gradient changes all along the item: only a plain fill stretches.
    const bool plain = m_gradient.size() < 2;
    // The extra unit keeps the antialiased end of the corner out of the stretched pixel.
    const double margin = cornerExtent(size(), m_shape, m_radius) + m_borderWidth + 1;
    return picture(margin, plain, [this](QPainter &painter, QSizeF size) {
        // A stroke lies half on each side of its path. Moving the path in by half the border puts
        // the outer edge on the item's edge: a border of 2 moves it by 1.
        const double inset = m_borderWidth / 2.0;
        const QRectF r = QRectF(QPointF(0, 0), size).adjusted(inset, inset, -inset, -inset);
        const QPainterPath path = vekOutlinePath(r, m_shape, m_radius);
        if (m_gradient.size() >= 2) {
            QLinearGradient gradient(r.topLeft(), m_diagonal ? r.bottomRight() : r.bottomLeft());
            for (qsizetype i = 0; i < m_gradient.size(); ++i)
                gradient.setColorAt(static_cast<double>(i) / static_cast<double>(m_gradient.size() - 1),
                                    m_gradient.at(i));
            painter.fillPath(path, gradient);
        } else {
            // A gradient list with a single entry overrides the plain colour.
            painter.fillPath(path, m_gradient.size() == 1 ? m_gradient.first() : m_color);
        }
        if (m_borderWidth > 0 && m_borderColor.alpha() > 0)
            painter.strokePath(path, QPen(m_borderColor, m_borderWidth));
    });
}

VekSurfaceShadow::VekSurfaceShadow(QQuickItem *parent)
    : VekPatchedItem(parent) {
    connect(this, &VekSurfaceShadow::changed, this, &QQuickItem::update);
}

void VekSurfaceShadow::setShadows(const QList<VekShadow> &shadows) {
    const auto same = [](const VekShadow &a, const VekShadow &b) {
        return a.color() == b.color() && a.dx() == b.dx() && a.dy() == b.dy() && a.blur() == b.blur();
    };
    // This form of std::equal compares the lengths too. Returning early on an equal list saves
    // blurring the same shadows again.
    if (std::equal(shadows.begin(), shadows.end(), m_shadows.begin(), m_shadows.end(), same))
        return;
    m_shadows = shadows;
    Q_EMIT changed();
}

double VekSurfaceShadow::overflow() const {
    double reach = 0;
    // The blur's 3 sigma plus the larger offset: a blur of 24 moved down by 8 reaches 36 + 8 = 44.
    // Without shadows the result is 0.
    for (const VekShadow &s : m_shadows)
        reach = std::max(reach, 1.5 * s.blur() + std::max(std::abs(s.dx()), std::abs(s.dy())));
    return std::ceil(reach);
}

VekPatchedItem::Picture VekSurfaceShadow::makePicture() const {
    const double pad = overflow();
    // The item includes the overflow on all sides, so the outline that casts the shadow is what
    // remains inside it.
    const QSizeF outline(width() - 2 * pad, height() - 2 * pad);
    if (m_shadows.isEmpty() || outline.isEmpty())
        return {};
    // A blurred corner reaches its blur's 3 sigma (the overflow) beyond the corner itself, moved by the
    // shadow's offset (within the overflow too): past that the shadow is the same all along an edge.
    const double margin = 2 * pad + cornerExtent(outline, m_shape, m_radius) + 1;
    return picture(margin, true, [&](QPainter &painter, QSizeF size) {
        // Taken from the size passed in, not from the item's, because the picture may be the
        // smaller patch.
        const QRectF target(pad, pad, size.width() - 2 * pad, size.height() - 2 * pad);
        // Relies on picture() painting onto a QImage; another paint device would break this cast.
        const QImage &canvas = *static_cast<QImage *>(painter.device());
        for (const VekShadow &shadow : m_shadows) {
            QImage mask(canvas.size(), QImage::Format_Alpha8);
            mask.setDevicePixelRatio(canvas.devicePixelRatio());
            mask.fill(0);
            {
                // This painter's scope ends before the blur writes to the mask's pixels directly.
                QPainter p(&mask);
                p.setRenderHint(QPainter::Antialiasing);
                p.fillPath(vekOutlinePath(target.translated(shadow.dx(), shadow.dy()), m_shape, m_radius),
                           QColor(0, 0, 0, 255));
            }
            // A blur radius r is a Gaussian of sigma r / 2.
            blurAlpha(mask, shadow.blur() / 2.0 * canvas.devicePixelRatio());
            QImage colored(mask.size(), QImage::Format_ARGB32_Premultiplied);
            colored.setDevicePixelRatio(canvas.devicePixelRatio());
            // The fill is uniform; the shape and its softness come entirely from the mask applied
            // next.
            colored.fill(shadow.color());
            colored.setAlphaChannel(mask);
            // Shadows are laid over each other in list order, the last one on top.
            painter.drawImage(QPointF(0, 0), colored);
        }
    });
}
