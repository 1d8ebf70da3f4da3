/*
 * Computes the blobs and stars of the ambient background from size, strength and index alone, with
 * no random source or stored state, so a repaint gives the same picture.
 */
#include "vekton_ui/core/ambient/ambience.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The result lies in [0, 1) for negative input too: -0.25 gives 0.75.
double frac(double x) {
    return x - std::floor(x);
}

} // namespace

QList<VekAmbience::Blob> VekAmbience::blobs(const QSizeF &size, qsizetype colorCount) {
    // Centre x, centre y and radius as fractions; the radius scales with the width only. At width
    // 400 the first blob sits at x = 64 with radius 360.
    constexpr std::array<std::array<double, 3>, 3> placement{
        {{0.16, 0.02, 0.9}, {0.95, 0.14, 0.62}, {0.45, 0.58, 0.55}}};
    QList<Blob> result;
    for (qsizetype i = 0; i < std::min<qsizetype>(3, colorCount); ++i) {
        const auto &[cx, cy, f] = placement.at(static_cast<std::size_t>(i));
        result << Blob{QPointF(cx * size.width(), cy * size.height()), f * size.width()};
    }
    return result;
}

int VekAmbience::starCount(double strength, int perFullStrength) {
    return static_cast<int>(std::lround(strength * perFullStrength));
}

VekStar VekAmbience::star(int index, const QSizeF &size) {
    const double k = index;
    // The R2 low-discrepancy sequence (plastic number), shifted by a half.
    const double x = frac(0.5 + k * 0.7548776662) * size.width();
    const double y = frac(0.5 + k * 0.569840291) * size.height();
    const double s = frac(0.71 + k * 0.3183099);
    const double t = frac(0.29 + k * 0.4233);
    VekStar star;
    star.center = QPointF(x, y);
    // Cubing keeps most stars small: s = 0.5 gives 0.675, and the radius stays below 1.9.
    // Sparkling stars, with s above 0.86, are thus the largest.
    star.radius = 0.5 + 1.4 * s * s * s;
    star.sparkle = s > 0.86;
    // Stars fade from full opacity at the top to 30 % of it at the bottom; the height test avoids
    // dividing by zero.
    star.opacity = (0.35 + 0.55 * t) * (1.0 - 0.7 * (size.height() > 0 ? y / size.height() : 0.0));
    return star;
}

// A higher strength only appends stars, since star k does not depend on the count.
QList<VekStar> VekAmbience::stars(const QSizeF &size, double strength, int perFullStrength) {
    QList<VekStar> result;
    for (int k = 0; k < starCount(strength, perFullStrength); ++k)
        result << star(k, size);
    return result;
}
