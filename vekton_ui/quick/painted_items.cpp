/*
 * Paints the soft decorative backgrounds: either blurred blobs, tilted light bands and stars, or a
 * smaller sheen with its stars, and separately a radial glow. A changed property emits changed(),
 * which schedules a repaint, and paint() then draws from back to front so that the stars lie on
 * top. Positions and counts come from VekAmbience, colours from the item's own properties. The
 * blobs and bands are worked out in small images and drawn scaled up, while the stars go straight
 * onto the painter.
 */
#include "vekton_ui/quick/painted_items.h"

#include "vekton_ui/core/ambient/ambience.h"
#include "vekton_ui/core/theme/theme.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

// Replaces the colour's own alpha instead of multiplying it, so a half-transparent colour given
// 0.7 comes out at 0.7. The clamp keeps computed opacities within the 0 to 1 that setAlphaF takes.
QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return color;
}

// Fraction of a band of the given extent still covering a point after a Gaussian blur.
double blurredCoverage(double y, double top, double bottom, double sigma) {
    // The integral of a Gaussian is an erf scaled by sigma times the root of 2, so the difference
    // of two gives the share of the kernel inside the band. The edge of a band much taller than
    // sigma gets about 0.5. Sigma is a divisor and must be above 0.
    const double scale = sigma * std::sqrt(2.0);
    return 0.5 * (std::erf((y - top) / scale) - std::erf((y - bottom) / scale));
}

// Paints slowly varying content (soft blobs, blurred shadows) into a layer at 1 / factor of the
// resolution, many times cheaper, and draws it scaled up.
template <typename Paint>
void drawScaledUp(QPainter *painter, const QSizeF &size, int factor, Paint paint) {
    // Rounded up, so a width of 101 at factor 4 gives 26 pixels, and at least 1, so that an empty
    // item still yields an image that can be painted on.
    QImage layer(QSize(std::max(1, static_cast<int>(std::ceil(size.width() / factor))),
                       std::max(1, static_cast<int>(std::ceil(size.height() / factor)))),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the content need not cover all of it.
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        // Lets the callback draw in item coordinates although the layer is smaller.
        p.scale(1.0 / factor, 1.0 / factor);
        paint(&p);
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The target comes from the rounded-up layer, not from the item's size, which keeps the scale
    // exactly at the factor: 26 pixels cover 104 units, slightly past a width of 101.
    painter->drawImage(QRectF(0, 0, layer.width() * factor, layer.height() * factor), layer);
    painter->restore();
}

// A horizontal five-stop band, softened vertically by a Gaussian of the given sigma. Both directions
// vary slowly, so it is worked out at a quarter of the resolution and scaled up when drawn.
void paintBand(QPainter *painter, const QRectF &rect, const std::array<QColor, 5> &colors, double sigma) {
    constexpr double scale = 4.0;
    // Beyond 3 sigma a Gaussian has next to nothing left, so the image can end there without a
    // visible edge.
    const double pad = 3.0 * sigma;
    const QRectF area(rect.left(), rect.top() - pad, rect.width(), rect.height() + 2 * pad);
    const QSize size(std::max(1, static_cast<int>(std::ceil(area.width() / scale))),
                     std::max(1, static_cast<int>(std::ceil(area.height() / scale))));
    QImage band(size, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&band);
        QLinearGradient along(0, 0, size.width(), 0);
        const std::array stops{0.1, 0.32, 0.5, 0.68, 0.9};
        for (std::size_t i = 0; i < stops.size(); ++i)
            along.setColorAt(stops[i], colors[i]);
        // Source overwrites the image's uninitialised pixels instead of blending with them, which
        // is why no fill comes first.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(band.rect(), along);
        // The coverage across the band, sampled finely enough that the steps between stops vanish.
        QLinearGradient across(0, 0, 0, size.height());
        constexpr int samples = 32;
        for (int k = 0; k <= samples; ++k) {
            // Measured from the top of the padded area, where the band itself starts at pad. For a
            // height of 64 and sigma 28.8 the area is 236.8 high, and the middle sample at 118.4
            // has a coverage of about 0.73: a band this soft is not opaque even at its centre.
            const double y = area.height() * k / samples;
            across.setColorAt(
                double(k) / samples,
                QColor(0, 0, 0,
                       qBound(0, qRound(255 * blurredCoverage(y, pad, pad + rect.height(), sigma)), 255)));
        }
        // Keeps the colours already painted and multiplies them by the alpha of the second
        // gradient, so the black of its stops does not show.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillRect(band.rect(), across);
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(area, band);
    painter->restore();
}

void paintStar(QPainter *painter, const VekStar &star, const QColor &halo, const QColor &light) {
    const double r = star.radius;
    const double o = star.opacity;
    // Halo: a disc of 3.2 r softened with sigma 1.6 r, drawn as its radial falloff.
    const double reach = 3.2 * r + 3.2 * r;
    QRadialGradient glow(star.center, reach);
    glow.setColorAt(0, withAlpha(halo, 0.55 * o));
    // Half way out is the edge of the disc, where a blur leaves about half the strength.
    glow.setColorAt(0.5, withAlpha(halo, 0.55 * o * 0.5));
    glow.setColorAt(1, withAlpha(halo, 0));
    painter->setPen(Qt::NoPen);
    painter->setBrush(glow);
    painter->drawEllipse(star.center, reach, reach);
    painter->setBrush(withAlpha(light, o));
    painter->drawEllipse(star.center, r, r);
    if (!star.sparkle)
        return;
    const double arm = 7.0 * r;
    // Each line is brightest in the middle and fades out at both ends, so the pair forms a cross
    // over the star.
    const auto stroke = [&](QPointF from, QPointF to) {
        QLinearGradient gradient(from, to);
        gradient.setColorAt(0, withAlpha(light, 0));
        gradient.setColorAt(0.5, withAlpha(light, 0.8 * o));
        gradient.setColorAt(1, withAlpha(light, 0));
        painter->setPen(QPen(QBrush(gradient), 0.8, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(from, to);
    };
    stroke(star.center - QPointF(arm, 0), star.center + QPointF(arm, 0));
    stroke(star.center - QPointF(0, arm), star.center + QPointF(0, arm));
    // Takes the gradient pen off again, so that it does not outline whatever is drawn next.
    painter->setPen(Qt::NoPen);
}

constexpr double radiansToDegrees = 180.0 / 3.14159265358979323846;

} // namespace

VekAmbiencePainter::VekAmbiencePainter(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    connect(this, &VekAmbiencePainter::changed, this, [this] { update(); });
}

// The 6 and 60 repeat what paintSheen and paintPage pass to paintStars; change them together, or
// the property no longer matches the picture.
int VekAmbiencePainter::starCount() const {
    return VekAmbience::starCount(m_strength, m_sheen ? 6 : 60);
}

void VekAmbiencePainter::paint(QPainter *painter) {
    painter->setRenderHint(QPainter::Antialiasing);
    if (m_sheen)
        paintSheen(painter);
    else
        paintPage(painter);
}

void VekAmbiencePainter::paintPage(QPainter *painter) {
    const double w = width();
    const double h = height();
    // One blob is requested for each colour. The loop indexes m_blobs by position in this list, so
    // the list must not be the longer one.
    const QList<VekAmbience::Blob> blobs = VekAmbience::blobs(QSizeF(w, h), m_blobs.size());
    drawScaledUp(painter, QSizeF(w, h), 4, [&](QPainter *layer) {
        for (qsizetype i = 0; i < blobs.size(); ++i) {
            layer->save();
            // The last transform acts first on the drawn circle: it is squashed to 62 % of its
            // height, then tilted about 20 degrees anticlockwise, then moved to its place.
            layer->translate(blobs.at(i).center);
            layer->rotate(-0.35 * radiansToDegrees);
            layer->scale(1.0, 0.62);
            const double r = blobs.at(i).radius;
            QRadialGradient gradient(QPointF(0, 0), r);
            gradient.setColorAt(0, m_blobs.at(i));
            gradient.setColorAt(1, withAlpha(m_blobs.at(i), 0));
            layer->setPen(Qt::NoPen);
            layer->setBrush(gradient);
            layer->drawEllipse(QPointF(0, 0), r, r);
            layer->restore();
        }
    });
    // first() and last() need at least one colour. With a single one, both sides of the light get
    // the same colour.
    if (!m_blobs.isEmpty()) {
        painter->save();
        painter->translate(w / 2.0, 0.38 * h);
        painter->rotate(-0.42 * radiansToDegrees);
        for (int j = 0; j < VekAmbience::bandCount(m_strength); ++j) {
            const double g = j == 0 ? 64.0 : 40.0;
            const double m = m_opacity * (j == 0 ? 1.0 : 0.7);
            // Spanning -1.15 w to 1.15 w puts the light colour at the middle of the band on the
            // origin. The first band starts 0.3 h above the origin, the second 0.22 h below it.
            const QRectF rect(-1.15 * w, j * 0.52 * h - 0.3 * h, 2.3 * w, g);
            paintBand(painter, rect,
                      {withAlpha(m_light, 0), withAlpha(m_blobs.first(), 0.7 * m), withAlpha(m_light, m),
                       withAlpha(m_blobs.last(), 0.7 * m), withAlpha(m_light, 0)},
                      0.45 * g);
        }
        painter->restore();
    }
    paintStars(painter, 60);
}

void VekAmbiencePainter::paintSheen(QPainter *painter) {
    const double w = width();
    const double h = height();
    painter->save();
    painter->translate(0.62 * w, h / 2.0);
    painter->rotate(-0.42 * radiansToDegrees);
    // From -w to 0.15 w, so the brightest stop lies 0.425 w before the origin along the tilted
    // axis.
    paintBand(painter, QRectF(-w, -0.8 * h, 1.15 * w, 1.6 * h),
              {withAlpha(m_light, 0), withAlpha(m_tint, 0.7 * m_opacity), withAlpha(m_light, m_opacity),
               withAlpha(m_tint, 0.7 * m_opacity), withAlpha(m_light, 0)},
              0.35 * h);
    painter->restore();
    paintStars(painter, 6);
}

void VekAmbiencePainter::paintStars(QPainter *painter, int perFullStrength) {
    for (const VekStar &star : VekAmbience::stars(QSizeF(width(), height()), m_strength, perFullStrength))
        paintStar(painter, star, m_tint, m_light);
}

VekRadialGlow::VekRadialGlow(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    connect(this, &VekRadialGlow::changed, this, [this] { update(); });
}

void VekRadialGlow::paint(QPainter *painter) {
    // The default empty list draws nothing; the stops below read three colours.
    if (m_colors.size() < 3)
        return;
    // Centre at (-0.35, -0.6) in alignment coordinates; radius 1.15 of the shorter side, but no farther than
    // the item's nearest edge beyond the centre, so that the glow has faded out where the item ends instead
    // of stopping at a hard edge.
    const QPointF centre(width() * (1 - 0.35) / 2, height() * (1 - 0.6) / 2);
    // For an item of 400 by 200 the centre is (130, 40). The distances are 270, 160 and 130, so
    // the reach of 130 wins over 1.15 * 200 = 230.
    const qreal reach = std::min({width() - centre.x(), height() - centre.y(), centre.x()});
    QRadialGradient gradient(centre, std::min(1.15 * std::min(width(), height()), reach));
    gradient.setColorAt(0, m_colors.at(0));
    gradient.setColorAt(0.55, m_colors.at(1));
    gradient.setColorAt(1, m_colors.at(2));
    // Past the radius the gradient goes on with its last colour, so the third colour also fills
    // the rest of the item.
    painter->fillRect(QRectF(0, 0, width(), height()), gradient);
}
