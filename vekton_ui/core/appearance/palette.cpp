/*
 * Holds the fixed colour lists and samples a gradient between neighbouring stops. Both lists are
 * built on first use and returned by reference, so callers share one copy.
 */
#include "vekton_ui/core/appearance/palette.h"

#include "vekton_ui/core/color/colors.h"

#include <algorithm>
#include <cmath>

const QList<VekPalette> &VekPalette::all() {
    static const QList<VekPalette> palette{
        {u"indigo"_qs, QColor::fromRgba(0xFF5658E8)}, {u"green"_qs, QColor::fromRgba(0xFF07C160)},
        {u"ocean"_qs, QColor::fromRgba(0xFF1677FF)},  {u"teal"_qs, QColor::fromRgba(0xFF00A3A3)},
        {u"violet"_qs, QColor::fromRgba(0xFF8E5CF7)}, {u"rose"_qs, QColor::fromRgba(0xFFE8457A)},
        {u"orange"_qs, QColor::fromRgba(0xFFF07C1E)}, {u"graphite"_qs, QColor::fromRgba(0xFF5B6472)},
    };
    return palette;
}

const QList<QColor> &vekHueWheelColors() {
    static const QList<QColor> colors{
        QColor::fromRgba(0xFFFF4D4D), QColor::fromRgba(0xFFFFA93D), QColor::fromRgba(0xFFFFF14D),
        QColor::fromRgba(0xFF51E05C), QColor::fromRgba(0xFF4DC9FF), QColor::fromRgba(0xFF5B6CFF),
        QColor::fromRgba(0xFFB84DFF), QColor::fromRgba(0xFFFF4D4D),
    };
    return colors;
}

QColor vekGradientAt(const QList<QColor> &stops, double t) {
    if (stops.isEmpty())
        return Qt::transparent;
    if (stops.size() == 1)
        return stops.constFirst();
    // Position counted in stops: with 8 stops, t = 0.5 gives 3.5, halfway between stops 3 and 4.
    const double x = std::clamp(t, 0.0, 1.0) * static_cast<double>(stops.size() - 1);
    // At t = 1 the floor is the last stop, which has no successor. Capping the index at size - 2
    // keeps i + 1 in range; the remainder is then 1 and gives the last stop exactly.
    const auto i = std::min(static_cast<qsizetype>(std::floor(x)), stops.size() - 2);
    return VekColors::lerp(stops.at(i), stops.at(i + 1), x - static_cast<double>(i));
}
