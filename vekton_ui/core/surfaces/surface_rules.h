#pragma once

#include "vekton_ui/core/tokens/tokens.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// What a count badge shows: nothing, an 8-wide dot, or a number capped at "99+".
struct VekBadgeLabel {
    enum class Kind { none, dot, text };
    Kind kind = Kind::none;
    QString text;
};
VekBadgeLabel vekBadgeLabel(std::optional<qint64> count, bool dot);

// The avatar's colour pair index (0..5) and its upper-cased initial ("?" for a blank name).
int vekAvatarPairIndex(qint64 seed);
QString vekAvatarInitial(const QString &name);

// Colours of a tinted icon tile. The accent pair comes from the icon's code point; a given colour or a
// pure-white on-surface colour replaces it.
struct VekIconBadgeColors {
    QColor foreground;
    QColor fill;
    QColor fillLight; // the gradient's top-left colour
    QColor border;
};
VekIconBadgeColors vekIconBadgeColors(const VekTokens &tokens, const QColor &onSurface,
                                      char32_t iconCodePoint,
                                      const std::optional<QColor> &color = std::nullopt);

// One row of a group as the divider rule sees it: spacers and dividers stand alone, every other row
// names the indent of the divider above it.
struct VekGroupRow {
    bool separator = false;
    double inset = 16;
};
// For each row, the start indent of the divider drawn above it, or none.
QList<std::optional<double>> vekGroupDividers(const QList<VekGroupRow> &rows);
