/*
 * Works out what small surface elements show: badge text, avatar pair and initial, icon badge
 * colours and group dividers. Each function depends only on its arguments, so equal input gives
 * equal output.
 */
#include "vekton_ui/core/surfaces/surface_rules.h"

#include <array>

namespace {

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor towardWhite(const QColor &color, double amount) {
    // Covers the given share of the distance to white: 0.5 with amount 0.28 becomes 0.64. Alpha
    // stays as it was.
    const auto at = [amount](float c) { return static_cast<float>(c + (1.0 - c) * amount); };
    return QColor::fromRgbF(at(color.redF()), at(color.greenF()), at(color.blueF()), color.alphaF());
}

} // namespace

VekBadgeLabel vekBadgeLabel(std::optional<qint64> count, bool dot) {
    const qint64 n = count.value_or(0);
    // An absent, zero or negative count falls back to the dot if asked for; from 1 upwards the
    // text wins over the dot.
    if (n < 1)
        return {dot ? VekBadgeLabel::Kind::dot : VekBadgeLabel::Kind::none, {}};
    return {VekBadgeLabel::Kind::text, n > 99 ? u"99+"_qs : QString::number(n)};
}

int vekAvatarPairIndex(qint64 seed) {
    // The remainder's magnitude: the seed's own absolute value would overflow at the lowest value.
    const qint64 remainder = seed % 6;
    return static_cast<int>(remainder < 0 ? -remainder : remainder);
}

QString vekAvatarInitial(const QString &name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return u"?"_qs;
    // Taking a whole code point keeps a character outside the BMP, such as an emoji, from being
    // cut in half.
    const char32_t first = trimmed.toUcs4().constFirst();
    return QString::fromUcs4(&first, 1).toUpper();
}

VekIconBadgeColors vekIconBadgeColors(const VekTokens &tokens, const QColor &onSurface,
                                      char32_t iconCodePoint, const std::optional<QColor> &color) {
    constexpr std::array order{VekAccent::blue, VekAccent::green,  VekAccent::orange,
                               VekAccent::red,  VekAccent::purple, VekAccent::teal};
    VekIconBadgeColors c;
    // With opaque white as onSurface, both the given colour and the accent are ignored.
    if (onSurface.rgba() == 0xFFFFFFFF) {
        c.foreground = QColor(Qt::white);
        c.fill = withAlpha(QColor(Qt::white), 0.16);
        c.border = withAlpha(QColor(Qt::white), 0.22);
    } else {
        // The accent follows from the icon, so an icon keeps its colour: code point 65 leaves
        // remainder 5, which is teal.
        const VekColorPair pair = tokens.accent(order.at(iconCodePoint % order.size()));
        c.foreground = color.value_or(pair.foreground());
        c.fill = color ? withAlpha(*color, 0.14) : pair.background();
        c.border = withAlpha(c.foreground, 0.12);
    }
    c.fillLight = towardWhite(c.fill, tokens.isDark() ? 0.05 : 0.28);
    return c;
}

QList<std::optional<double>> vekGroupDividers(const QList<VekGroupRow> &rows) {
    QList<std::optional<double>> dividers;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Entry i is the divider between rows i - 1 and i, hence none before the first row or on
        // either side of a separator. Rows A, B, separator, C give none, B's inset, none, none.
        if (i == 0 || rows.at(i).separator || rows.at(i - 1).separator)
            dividers << std::nullopt;
        else
            dividers << rows.at(i).inset;
    }
    return dividers;
}
