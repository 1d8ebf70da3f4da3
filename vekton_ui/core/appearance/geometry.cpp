/*
 * Converts between positions and values for a gradient strip, a colour sweep and a row of steps.
 * The strip and the steps each pair a mapping to x with its inverse over the same inset, so a
 * thumb and a pointer agree.
 */
#include "vekton_ui/core/appearance/geometry.h"

#include "vekton_ui/core/appearance/palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double stripInset = 12;
constexpr double trackHeight = 6;

} // namespace

VekStripGeometry::VekStripGeometry(QSizeF box, double from, double to)
    : m_box(box)
    , m_from(from)
    , m_to(to) {}

QRectF VekStripGeometry::track() const {
    return {stripInset, (m_box.height() - trackHeight) / 2, std::max(0.0, m_box.width() - 2 * stripInset),
            trackHeight};
}

double VekStripGeometry::valueAt(double x) const {
    const QRectF t = track();
    // A box 24 wide or less leaves no track; the guard avoids dividing by zero and yields m_from.
    const double fraction = t.width() > 0 ? std::clamp((x - t.left()) / t.width(), 0.0, 1.0) : 0.0;
    return m_from + fraction * (m_to - m_from);
}

double VekStripGeometry::xFor(double value) const {
    const QRectF t = track();
    const double span = m_to - m_from;
    // The signs cancel when from exceeds to: from 100 to 0, value 25 gives -75 / -100 = 0.75.
    const double fraction = span != 0 ? std::clamp((value - m_from) / span, 0.0, 1.0) : 0.0;
    return t.left() + fraction * t.width();
}

double VekSweepGeometry::fractionAt(QPointF centre, QPointF point) {
    const double angle = std::atan2(point.y() - centre.y(), point.x() - centre.x());
    const double fraction = angle / (2 * std::numbers::pi);
    // atan2 is negative above the centre: 12 o'clock gives -0.25, which becomes 0.75.
    return fraction < 0 ? fraction + 1 : fraction;
}

QColor VekSweepGeometry::colorAt(const QList<QColor> &stops, QPointF centre, QPointF point) {
    return vekGradientAt(stops, fractionAt(centre, point));
}

VekStepsGeometry::VekStepsGeometry(double width)
    : m_width(width) {}

double VekStepsGeometry::x(int step) const {
    return inset + step * (m_width - 2 * inset) / (count - 1);
}

int VekStepsGeometry::nearest(double x) const {
    const double span = m_width - 2 * inset;
    if (span <= 0)
        return 0;
    // At width 168 the steps lie 20 apart; x = 45 gives 31 / 140 * 7 = 1.55, so step 2.
    return std::clamp(static_cast<int>(std::lround((x - inset) / span * (count - 1))), 0, count - 1);
}
