/*
 * Turns a user appearance and a brightness into the complete set of interface colours, gradients
 * and shadows. Derivation picks a base table and an ambiance stop, tints the neutrals towards the
 * seed's hue and adjusts accents and status colours for contrast; the surface comes first because
 * most later steps measure against it. The finished values are stored in a VekTokens, whose
 * methods look up accents or compute the hero gradient from them on demand. Blending two token
 * sets works field by field on stored values and never goes back to the appearance.
 */
#include "vekton_ui/core/tokens/tokens.h"

#include "vekton_ui/core/color/colors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

QColor argb(QRgb value) {
    // The table values carry alpha in their top byte. fromRgba keeps it, whereas constructing a
    // QColor directly from a QRgb would make the colour opaque.
    return QColor::fromRgba(value);
}

QColor withAlpha(QColor color, double alpha) {
    // Sets the alpha outright; the previous one is not taken into account.
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QColor opaque(const QColor &color) {
    return withAlpha(color, 1.0);
}

// Porter-Duff source-over on fractions, kept unrounded.
QColor over(const QColor &x, const QColor &y) {
    // Lays x over y. Half-transparent white over opaque black gives ao = 1 and channels of 0.5.
    // Results go through fromRgbF so that stacked layers do not add up 8-bit rounding errors.
    const double ax = x.alphaF();
    const double ay = y.alphaF();
    // Besides being a shortcut, this prevents a division of 0 by 0 when both colours are fully
    // transparent.
    if (ax <= 0)
        return y;
    const double ao = ax + ay * (1 - ax);
    const auto channel = [&](double cx, double cy) { return (cx * ax + cy * ay * (1 - ax)) / ao; };
    return QColor::fromRgbF(static_cast<float>(channel(x.redF(), y.redF())),
                            static_cast<float>(channel(x.greenF(), y.greenF())),
                            static_cast<float>(channel(x.blueF(), y.blueF())), static_cast<float>(ao));
}

double hueTurned(double hue, double offset) {
    // fmod keeps the sign of its first argument, so hue 10 turned by -18 gives -8 and needs the
    // correction to 352.
    const double turned = std::fmod(hue + offset, 360.0);
    return turned < 0 ? turned + 360.0 : turned;
}

// These colours and the ambiance table are ordinary globals of this file. Resolving tokens from a
// static initialiser in another file could read them before they are set.
const QColor white = argb(0xFFFFFFFF);
const QColor ink = argb(0xFF0E0F15);

// Per-brightness base colours: light, dark, and dark with pure black.
struct Bases {
    // The three tables below fill this struct by position, so a field added or moved here has to
    // be added or moved in each of them. Several entries are of the same type, and the compiler
    // would not notice a swap.
    QRgb canvas, surface, surfaceRaised, glass, glassBorder, hairline, bubbleSurface, textPrimary;
    QRgb textSecondary, textTertiary, textSecondaryHigh, textTertiaryHigh, highContrastLine;
    std::array<QRgb, 2> barChrome, tabChrome, pageGradient;
    QRgb tabBorder, sheetSurface, fillSoft, fillStrong, inputFill, containerLow, containerHigh;
};

constexpr Bases lightBases{0xFFF3F4F9,
                           0xFFFFFFFF,
                           0xFFFFFFFF,
                           0xD6F9FAFE,
                           0xA6FFFFFF,
                           0x12141826,
                           0xFFFFFFFF,
                           0xFF181820,
                           0xFF6E6E7A,
                           0xFF9E9EAA,
                           0xFF45454F,
                           0xFF5F5F6B,
                           0x40141826,
                           {0xE8FAFBFF, 0xD4F3F5FC},
                           {0xEBFFFFFF, 0xD9F4F6FD},
                           {0xFFF9FAFF, 0xFFEEF0FA},
                           0xCCFFFFFF,
                           0xF7FFFFFF,
                           0xFFE7E8F1,
                           0xFFFFFFFF,
                           0xFFEEEFF6,
                           0xFFF0F1F7,
                           0xFFE9EBF4};
constexpr Bases darkBases{0xFF0E0F15,
                          0xFF191A22,
                          0xFF22232E,
                          0xC41B1C26,
                          0x22FFFFFF,
                          0x18FFFFFF,
                          0xFF21222C,
                          0xFFECEBF5,
                          0xFF9A9AA8,
                          0xFF696977,
                          0xFFCDCDD8,
                          0xFFA8A8B6,
                          0x4DFFFFFF,
                          {0xD91A1B26, 0xC2151620},
                          {0xD6262838, 0xC41A1B26},
                          {0xFF191A26, 0xFF12131C},
                          0x2EFFFFFF,
                          0xF2252634,
                          0xFF20212C,
                          0xFF333545,
                          0xFF21222E,
                          0xFF21222D,
                          0xFF282A37};
// Differs from darkBases in canvas, surfaces, glass, chrome, page gradient, tab border and sheet.
// Text, lines and the fill and container colours repeat the dark values, so a change to those
// belongs in both tables.
constexpr Bases pureBlackBases{0xFF000000,
                               0xFF0C0C11,
                               0xFF141419,
                               0xC4101014,
                               0x22FFFFFF,
                               0x18FFFFFF,
                               0xFF16171F,
                               0xFFECEBF5,
                               0xFF9A9AA8,
                               0xFF696977,
                               0xFFCDCDD8,
                               0xFFA8A8B6,
                               0x4DFFFFFF,
                               {0xD90A0A0E, 0xC2050507},
                               {0xD6141419, 0xC40C0C11},
                               {0xFF0C0C11, 0xFF000000},
                               0x24FFFFFF,
                               0xF2141419,
                               0xFF20212C,
                               0xFF333545,
                               0xFF21222E,
                               0xFF21222D,
                               0xFF282A37};

// Status colours (danger, success, warning) by colour vision and brightness.
constexpr std::array<std::array<std::array<QRgb, 3>, 2>, 3> statusSets{{
    {{{0xFFFF3B30, 0xFF187259, 0xFF8C6000}, {0xFFFF453A, 0xFFA6EAD9, 0xFFFFE28C}}},
    {{{0xFFD55E00, 0xFF0072B2, 0xFFA06A00}, {0xFFFF8A3D, 0xFF56B4E9, 0xFFF0C04A}}},
    {{{0xFFC2185B, 0xFF00897B, 0xFFD84315}, {0xFFFF6FA3, 0xFF4DD0C4, 0xFFFF8A65}}},
}};

// Each entry is background, then foreground. VekTokens::accent picks entries by fixed index, so
// the order is part of the contract.
constexpr std::array<std::array<QRgb, 2>, 6> lightPairs{{{0xFFE5E6FF, 0xFF4345B8},
                                                         {0xFFFFE7DB, 0xFFA84618},
                                                         {0xFFD8F4EC, 0xFF187259},
                                                         {0xFFF9E2F4, 0xFF922C78},
                                                         {0xFFE0EEFF, 0xFF215BB0},
                                                         {0xFFFFF1CC, 0xFF8C6000}}};
// Same order as lightPairs, so that an index means the same accent in both brightnesses.
constexpr std::array<std::array<QRgb, 2>, 6> darkPairs{{{0xFF2B2C5E, 0xFFCCCCFF},
                                                        {0xFF4A2A1C, 0xFFFFCBB0},
                                                        {0xFF153C33, 0xFFA6EAD9},
                                                        {0xFF45213B, 0xFFF6C2E9},
                                                        {0xFF1B3254, 0xFFB9D6FF},
                                                        {0xFF3E3213, 0xFFFFE28C}}};

// The numbers behind each ambiance stop.
struct AmbianceStop {
    // Chroma values tint the neutrals; the two alphas set how strongly the seed is laid over
    // canvas and chrome.
    double chromaLight, chromaDark, chromaPureBlack, lightnessCap, canvasAlpha, glassAlpha;
    // Hue turns in degrees. barOffsets must be empty or hold at least two entries, because
    // chrome() divides by size - 1. blobOffsets may hold at most three, one for each alpha below.
    QList<double> barOffsets, blobOffsets;
    std::array<double, 3> blobAlphasLight, blobAlphasDark;
    double sheenStrength, sheenOpacityLight, sheenOpacityDark;
};

// Indexed by the numeric value of the ambiance setting, so the order must follow that enum. The
// first stop is all zeros and empty lists, which the helpers treat as "leave the base colour
// alone".
const std::array<AmbianceStop, 4> ambianceStops{{
    {0, 0, 0, 1.0, 0, 0, {}, {}, {}, {}, 0, 0, 0},
    {0.014,
     0.014,
     0.007,
     0.985,
     0.05,
     0.09,
     {-18, 0, 20},
     {-24, 6, 32},
     {0.2, 0.15, 0.11},
     {0.18, 0.13, 0.1},
     0.35,
     0.2,
     0.05},
    {0.022,
     0.022,
     0.011,
     0.977,
     0.1,
     0.16,
     {-28, 0, 28},
     {-40, 0, 48},
     {0.28, 0.21, 0.16},
     {0.25, 0.18, 0.14},
     0.7,
     0.28,
     0.08},
    {0.032,
     0.03,
     0.015,
     0.968,
     0.16,
     0.26,
     {-36, -10, 16, 40},
     {-60, -8, 70},
     {0.36, 0.27, 0.21},
     {0.32, 0.24, 0.19},
     1.0,
     0.36,
     0.11},
}};

// Everything resolve derives from the appearance before it builds tokens.
class Derivation {
public:
    // Members are initialised in the order they are declared, and this list depends on it:
    // m_pureBlack needs m_dark, m_bases needs both, and m_k also needs m_stop. Pure black counts
    // only in dark mode. The references point into tables that live as long as the program.
    Derivation(VekBrightness brightness, const VekAppearance &appearance)
        : m_appearance(appearance)
        , m_seed(VekColors::oklch(appearance.seed()))
        , m_dark(brightness == VekBrightness::dark)
        , m_pureBlack(m_dark && appearance.pureBlack())
        , m_stop(ambianceStops.at(static_cast<std::size_t>(appearance.ambiance())))
        , m_bases(m_pureBlack ? pureBlackBases : (m_dark ? darkBases : lightBases))
        , m_k(m_pureBlack ? m_stop.chromaPureBlack : (m_dark ? m_stop.chromaDark : m_stop.chromaLight)) {}

    VekTokens resolve() const;

private:
    // The WCAG contrast ratios for normal text: 4.5 for level AA, 7 for AAA.
    double target() const { return m_appearance.highContrast() ? 7.0 : 4.5; }
    // High contrast implies solid surfaces even when the user has not asked for reduced
    // transparency, because text over a see-through panel has no fixed background to measure
    // against.
    bool solid() const { return m_appearance.reduceTransparency() || m_appearance.highContrast(); }
    QColor readable(const QColor &color, const QColor &surface) const {
        return VekColors::ensureContrast(color, surface, target());
    }

    // A neutral keeps its lightness (capped in light mode) and takes the seed's hue at a small chroma.
    QColor toned(QRgb base, double chroma) const { return toned(argb(base), chroma); }
    QColor toned(const QColor &color, double chroma) const {
        // Returns before the lightness cap too, so a stop with zero chroma leaves the base exactly
        // as listed, pure white included.
        if (chroma <= 0)
            return color;
        const VekOklch o = VekColors::oklch(color);
        // The cap makes room for a visible tint, since white cannot carry any chroma: with a cap
        // of 0.977, a surface of lightness 1 drops to 0.977 before it is coloured.
        const double lightness = m_dark ? o.lightness() : std::min(o.lightness(), m_stop.lightnessCap);
        // Lightness, chroma and hue say nothing of transparency, so the original alpha is put back
        // for translucent bases such as the sheet.
        return withAlpha(VekColors::fromOklch(VekOklch(lightness, chroma, m_seed.hue())), color.alphaF());
    }

    // The seed turned by the offset, laid over the colour at the given alpha.
    QColor tintedHue(const QColor &color, double alpha, double offset) const {
        // An alpha of 0 returns the input untouched and saves the colour conversion.
        if (alpha <= 0)
            return color;
        const QColor tint = VekColors::fromOklch(
            VekOklch(m_seed.lightness(), m_seed.chroma(), hueTurned(m_seed.hue(), offset)));
        return over(withAlpha(tint, alpha), color);
    }

    // Builds a gradient with one stop for each hue offset. Each stop first takes its place between
    // top and bottom, then gets the seed turned by its own offset, so the hue shifts along the
    // bar. Without offsets the two given colours are returned as they are.
    QList<QColor> chrome(const QColor &top, const QColor &bottom) const {
        const QList<double> &offsets = m_stop.barOffsets;
        if (offsets.isEmpty())
            return {top, bottom};
        QList<QColor> stops;
        for (qsizetype i = 0; i < offsets.size(); ++i) {
            // Spreads the stops evenly, both ends included: four offsets give 0, 1/3, 2/3 and 1.
            const double t = static_cast<double>(i) / static_cast<double>(offsets.size() - 1);
            stops << tintedHue(VekColors::lerp(top, bottom, t), m_stop.glassAlpha, offsets.at(i));
        }
        return stops;
    }

    QList<QColor> chrome(const std::array<QRgb, 2> &bases) const {
        return chrome(argb(bases[0]), argb(bases[1]));
    }

    QRgb highContrastOr(QRgb base) const {
        return m_appearance.highContrast() ? m_bases.highContrastLine : base;
    }

    QList<VekShadow> shadowSmall() const;
    std::optional<QList<QColor>> ambienceBlobs() const;

    VekAppearance m_appearance;
    VekOklch m_seed;
    bool m_dark;
    bool m_pureBlack;
    const AmbianceStop &m_stop;
    const Bases &m_bases;
    // Chroma given to the neutrals, chosen by mode from the current stop. Resolve passes it to
    // toned(), multiplied by 1.4 for the soft fills and containers.
    double m_k;
};

QList<VekShadow> Derivation::shadowSmall() const {
    // Dark mode uses one plain black shadow and ignores both ambiance and seed.
    if (m_dark)
        return {VekShadow(argb(0x33000000), 0, 4, 14)};
    if (m_appearance.ambiance() == VekAmbiance::subtle)
        return {VekShadow(argb(0x090F1428), 0, 4, 16), VekShadow(argb(0x050F1428), 0, 1, 3)};
    // Only the seed's hue is used; the low fixed lightness and chroma keep the shadow dark
    // whatever the seed.
    const QColor hued = VekColors::fromOklch(VekOklch(0.35, 0.08, m_seed.hue()));
    return {VekShadow(withAlpha(hued, 11.0 / 255.0), 0, 4, 16),
            VekShadow(withAlpha(hued, 6.0 / 255.0), 0, 1, 3)};
}

std::optional<QList<QColor>> Derivation::ambienceBlobs() const {
    // No value means that there is no ambience to draw, as opposed to an empty list of blobs.
    if (m_stop.blobOffsets.isEmpty())
        return std::nullopt;
    const auto &alphas = m_dark ? m_stop.blobAlphasDark : m_stop.blobAlphasLight;
    QList<QColor> blobs;
    for (qsizetype i = 0; i < m_stop.blobOffsets.size(); ++i) {
        // Lightness is fixed and chroma capped at 0.16, so a very dark or vivid seed still gives
        // soft blobs; a greyish seed keeps its own lower chroma.
        const QColor blob =
            VekColors::fromOklch(VekOklch(m_dark ? 0.62 : 0.8, std::min(m_seed.chroma(), 0.16),
                                          hueTurned(m_seed.hue(), m_stop.blobOffsets.at(i))));
        blobs << withAlpha(blob, alphas.at(static_cast<std::size_t>(i)));
    }
    return blobs;
}

VekTokens Derivation::resolve() const {
    const bool subtle = m_appearance.ambiance() == VekAmbiance::subtle;
    const bool high = m_appearance.highContrast();
    VekTokens::Data t;
    // Has to come first: the accent, status and secondary text colours are adjusted against this
    // surface, and the solid variants are composed on it.
    t.surface = toned(m_bases.surface, m_k);

    // A translucent accent read from a hand-edited file would make primary buttons invisible.
    const QColor seedAccent = readable(opaque(m_appearance.seed()), t.surface);
    const auto &bubble = m_appearance.bubble();
    // A bubble colour replaces the accent but not seedAccent, which accentSoft uses below. Both go
    // through the same contrast step.
    t.accentColor = bubble ? readable(opaque(*bubble), t.surface) : seedAccent;
    // Takes whichever of white and ink stands out more on the final accent; a tie goes to white.
    // It has to follow the contrast adjustment, which may have changed the accent.
    t.onAccent =
        VekColors::contrast(t.accentColor, white) >= VekColors::contrast(t.accentColor, ink) ? white : ink;

    // First index is the colour vision setting, second is 0 for light and 1 for dark; the three
    // entries are danger, success and warning.
    const auto &status =
        statusSets.at(static_cast<std::size_t>(m_appearance.colorVision())).at(m_dark ? 1 : 0);
    // Measured against white even in dark mode, and with a fixed ratio of 3 that high contrast
    // does not raise. accent() uses it for red.
    t.dangerOnWhite = VekColors::ensureContrast(argb(status[0]), white, 3.0);
    t.danger = readable(argb(status[0]), t.surface);
    t.success = readable(argb(status[1]), t.surface);
    t.warning = readable(argb(status[2]), t.surface);

    // The canvas takes a thin layer of the seed itself instead of the toned() treatment, so it is
    // not subject to the lightness cap.
    t.canvas = tintedHue(argb(m_bases.canvas), m_stop.canvasAlpha, 0);
    t.surfaceRaised = toned(m_bases.surfaceRaised, m_k);
    // In solid mode the translucent glass is flattened onto the opaque surface first. The tint
    // laid over it afterwards cannot make it translucent again, since anything over an opaque
    // colour stays opaque.
    const QColor glassBase = solid() ? over(argb(m_bases.glass), t.surface) : argb(m_bases.glass);
    t.glass = tintedHue(glassBase, m_stop.glassAlpha, 0);
    // High contrast swaps glass border, hairline and tab border for the same stronger line colour.
    t.glassBorder = argb(highContrastOr(m_bases.glassBorder));
    t.hairline = argb(highContrastOr(m_bases.hairline));
    t.bubbleSurface = toned(m_bases.bubbleSurface, m_k);
    t.textPrimary = argb(m_bases.textPrimary);

    const QColor secondary = argb(high ? m_bases.textSecondaryHigh : m_bases.textSecondary);
    const QColor tertiary = argb(high ? m_bases.textTertiaryHigh : m_bases.textTertiary);
    const double textChroma = m_dark ? 0.01 : 0.012;
    // Toning changes the colour, so the secondary text is brought to the contrast target after it.
    // Tertiary text is toned only. The subtle ambiance uses the listed greys for both, without
    // toning or adjustment.
    t.textSecondary = subtle ? secondary : readable(toned(secondary, textChroma), t.surface);
    t.textTertiary = subtle ? tertiary : toned(tertiary, textChroma);
    // Built from the seed accent, so choosing a bubble colour does not change it.
    t.accentSoft = over(withAlpha(seedAccent, m_dark ? 0.12 : 0.07), t.surface);

    // Solid mode passes the opaque surface as both ends. The gradient then comes from the hue
    // offsets alone, and with no offsets the bar is flat.
    t.barChrome = solid() ? chrome(t.surface, t.surface) : chrome(m_bases.barChrome);
    t.tabChrome = solid() ? chrome(t.surface, t.surface) : chrome(m_bases.tabChrome);
    t.tabBorder = argb(highContrastOr(m_bases.tabBorder));
    // No solid variant is needed, because the gradient bases are opaque in all three tables.
    t.pageGradient = chrome(m_bases.pageGradient);
    // Solid mode starts from the opaque surface instead of the translucent sheet colour.
    t.sheetSurface = solid() ? toned(t.surface, m_k) : toned(m_bases.sheetSurface, m_k);

    t.scrim = argb(0x5C000000);
    t.toastBackground = argb(0xCC1E1F29);
    t.toastText = white;
    t.toastBorder = argb(0x28FFFFFF);
    t.paper = white;
    t.ink = ink;
    // The soft fills and containers get 1.4 times the tint: an m_k of 0.022 becomes 0.0308.
    t.fillSoft = toned(m_bases.fillSoft, 1.4 * m_k);
    t.fillStrong = toned(m_bases.fillStrong, m_k);
    t.inputFill = toned(m_bases.inputFill, 1.4 * m_k);
    t.containerLow = toned(m_bases.containerLow, 1.4 * m_k);
    t.containerHigh = toned(m_bases.containerHigh, 1.4 * m_k);

    // Keeps the order of the table, which accent() relies on for its indices.
    for (const auto &[background, foreground] : m_dark ? darkPairs : lightPairs)
        t.accentPairs << VekColorPair(argb(background), argb(foreground));
    t.shadowSmall = shadowSmall();
    t.shadowLarge = m_dark ? QList<VekShadow>{VekShadow(argb(0x59000000), 0, 12, 30)}
                           : QList<VekShadow>{VekShadow(argb(0x1F0D1126), 0, 10, 28),
                                              VekShadow(argb(0x0D0D1126), 0, 2, 6)};
    t.solid = solid();
    t.ambienceBlobs = ambienceBlobs();
    t.sheenStrength = m_stop.sheenStrength;
    t.sheenLight = white;
    // The subtle ambiance keeps the sheen colourless; the others take only the hue from the seed.
    t.sheenTint =
        subtle ? white
               : VekColors::fromOklch(VekOklch(m_dark ? 0.8 : 0.72, m_dark ? 0.1 : 0.13, m_seed.hue()));
    t.sheenOpacity = m_dark ? m_stop.sheenOpacityDark : m_stop.sheenOpacityLight;
    return VekTokens(std::move(t));
}

// A colour list resampled to n evenly spaced positions.
QColor sample(const QList<QColor> &list, qsizetype i, qsizetype n) {
    // The list must not be empty. A single colour fills every position, and handling it here also
    // keeps the upper bound of the clamp below from going negative.
    if (list.size() == 1)
        return list.first();
    // Maps position i onto the list: three colours resampled to four put i = 2 at x = 1.33, a
    // third of the way from the second colour to the last. A single output position takes the
    // start of the list, avoiding 0 / 0.
    const double x =
        n == 1 ? 0.0
               : static_cast<double>(i) / static_cast<double>(n - 1) * static_cast<double>(list.size() - 1);
    // Stopping at size - 2 leaves a right-hand neighbour for the last position: x = size - 1 then
    // gives a fraction of 1, which is the final colour.
    const qsizetype j = std::clamp<qsizetype>(static_cast<qsizetype>(std::floor(x)), 0, list.size() - 2);
    return VekColors::lerp(list.at(j), list.at(j + 1), x - static_cast<double>(j));
}

QList<QColor> lerpList(const QList<QColor> &a, const QList<QColor> &b, double t) {
    // The longer list sets the number of stops, so going from two stops to four yields four for
    // every t, the ends included. Both lists must hold at least one colour.
    const qsizetype n = std::max(a.size(), b.size());
    QList<QColor> result;
    for (qsizetype i = 0; i < n; ++i)
        result << VekColors::lerp(sample(a, i, n), sample(b, i, n), t);
    return result;
}

VekShadow scaled(const VekShadow &shadow, double factor) {
    // Only offset and blur shrink; the colour keeps its alpha.
    return VekShadow(shadow.color(), shadow.dx() * factor, shadow.dy() * factor, shadow.blur() * factor);
}

// Paired by position; a shadow without a partner grows from or shrinks to nothing.
QList<VekShadow> lerpShadows(const QList<VekShadow> &a, const QList<VekShadow> &b, double t) {
    // The ends return the original lists, so shadows scaled down to nothing do not linger once a
    // transition is over.
    if (t <= 0)
        return a;
    if (t >= 1)
        return b;
    QList<VekShadow> result;
    const auto at = [t](double x, double y) { return x + (y - x) * t; };
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        // From two light shadows to a single dark one at t = 0.25, the unmatched second shadow
        // keeps 0.75 of its size: a blur of 3 becomes 2.25.
        if (i >= b.size())
            result << scaled(a.at(i), 1 - t);
        else if (i >= a.size())
            result << scaled(b.at(i), t);
        else
            result << VekShadow(VekColors::lerp(a.at(i).color(), b.at(i).color(), t),
                                at(a.at(i).dx(), b.at(i).dx()), at(a.at(i).dy(), b.at(i).dy()),
                                at(a.at(i).blur(), b.at(i).blur()));
    }
    return result;
}

} // namespace

VekTokens VekTokens::resolve(VekBrightness brightness, const VekAppearance &appearance) {
    // The Derivation lives only for this call; the tokens it returns hold none of its references.
    return Derivation(brightness, appearance).resolve();
}

const VekTokens &VekTokens::light() {
    // Resolved on the first call and kept until the program ends, so the returned reference can be
    // held. User settings do not affect it.
    static const VekTokens tokens = resolve(VekBrightness::light, VekAppearance::defaults());
    return tokens;
}

const VekTokens &VekTokens::dark() {
    static const VekTokens tokens = resolve(VekBrightness::dark, VekAppearance::defaults());
    return tokens;
}

bool VekTokens::isDark() const {
    // Judged by the canvas, not by a stored flag, so during a blend the answer changes when the
    // canvas crosses luminance 0.1, which need not be at t = 0.5.
    return VekColors::relativeLuminance(d.canvas) < 0.1;
}

VekColorPair VekTokens::accent(VekAccent member) const {
    switch (member) {
    case VekAccent::blue:
        return d.accentPairs.at(4);
    case VekAccent::green:
    case VekAccent::teal:
        return d.accentPairs.at(2);
    case VekAccent::orange:
        return d.accentPairs.at(5);
    case VekAccent::red:
        // Red has no entry in the pairs. Its background is its own foreground at 14 percent, so
        // unlike the listed pairs it lets what is behind it show through.
        return VekColorPair(withAlpha(d.dangerOnWhite, 0.14), d.dangerOnWhite);
    case VekAccent::purple:
        return d.accentPairs.at(0);
    }
    // Reached only for a value outside the enum; purple's pair is the fallback.
    return d.accentPairs.at(0);
}

QColor VekTokens::toneColor(VekTone tone) const {
    switch (tone) {
    case VekTone::neutral:
        return d.textSecondary;
    case VekTone::info:
        return d.accentColor;
    case VekTone::success:
        return d.success;
    case VekTone::warning:
        return d.warning;
    case VekTone::danger:
        return d.danger;
    }
    // The neutral colour is also the fallback for a value outside the enum.
    return d.textSecondary;
}

// Three tints of the accent, at its own hue and turned by -18 and 22 degrees, each laid thinly
// over the surface. They are brought to about the same luminance first, so the gradient varies in
// hue and not in brightness. Computed anew on every call.
QList<QColor> VekTokens::heroGradient() const {
    const VekOklch accent = VekColors::oklch(d.accentColor);
    const bool light = !isDark();
    const double target = light ? 0.45 : 0.09;
    const auto tinted = [&](double offset) {
        double lo = 0.0;
        double hi = 1.0;
        QColor candidate;
        // Bisects the OKLCH lightness, relying on luminance rising with it. Twenty halvings leave
        // an interval of about 1e-6, so the last candidate is close enough even if it sits just
        // above the target.
        for (int i = 0; i < 20; ++i) {
            const double mid = (lo + hi) / 2.0;
            candidate = VekColors::fromOklch(VekOklch(mid, accent.chroma(), hueTurned(accent.hue(), offset)));
            if (VekColors::relativeLuminance(candidate) <= target)
                lo = mid;
            else
                hi = mid;
        }
        return candidate;
    };
    const std::array<double, 3> alphas = light ? std::array{0.3, 0.2, 0.26} : std::array{0.4, 0.26, 0.34};
    return {over(withAlpha(tinted(0), alphas[0]), d.surface),
            over(withAlpha(tinted(-18), alphas[1]), d.surface),
            over(withAlpha(tinted(22), alphas[2]), d.surface)};
}

QColor VekTokens::heroText(const QColor &color) const {
    // Finds the stop where the colour is hardest to read and adjusts for that one only. Each call
    // rebuilds the gradient, which takes 60 trial colours, so callers that need the result
    // repeatedly should keep it.
    const QList<QColor> stops = heroGradient();
    QColor weakest = stops.first();
    double lowest = VekColors::contrast(color, weakest);
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const double ratio = VekColors::contrast(color, stops.at(i));
        // With equal ratios the later stop wins.
        if (ratio <= lowest) {
            lowest = ratio;
            weakest = stops.at(i);
        }
    }
    return VekColors::ensureContrast(color, weakest, 4.5);
}

QColor VekTokens::heroSubtle() const {
    return heroText(d.textSecondary);
}
QColor VekTokens::heroFaint() const {
    return heroText(d.textTertiary);
}

VekTokens VekTokens::copyWith(const QColor &textSecondary, const QColor &textTertiary) const {
    // Everything else is carried over, and the two colours are stored as given, without the
    // contrast step that resolve applies.
    Data copy = d;
    copy.textSecondary = textSecondary;
    copy.textTertiary = textTertiary;
    return VekTokens(std::move(copy));
}

// Each field is blended on its own. A new token needs a line here, or blended sets will carry its
// default value.
VekTokens VekTokens::lerp(const VekTokens &other, double t) const {
    const Data &o = other.d;
    // Accent pairs, the solid flag and the blobs are not blended; they switch together halfway, so
    // a blob list present on one side only appears or disappears at t = 0.5.
    const bool discreteFromOther = t >= 0.5;
    Data r;
    r.canvas = VekColors::lerp(d.canvas, o.canvas, t);
    r.surface = VekColors::lerp(d.surface, o.surface, t);
    r.surfaceRaised = VekColors::lerp(d.surfaceRaised, o.surfaceRaised, t);
    r.glass = VekColors::lerp(d.glass, o.glass, t);
    r.glassBorder = VekColors::lerp(d.glassBorder, o.glassBorder, t);
    r.hairline = VekColors::lerp(d.hairline, o.hairline, t);
    r.accentColor = VekColors::lerp(d.accentColor, o.accentColor, t);
    r.onAccent = VekColors::lerp(d.onAccent, o.onAccent, t);
    r.bubbleSurface = VekColors::lerp(d.bubbleSurface, o.bubbleSurface, t);
    r.textPrimary = VekColors::lerp(d.textPrimary, o.textPrimary, t);
    r.dangerOnWhite = VekColors::lerp(d.dangerOnWhite, o.dangerOnWhite, t);
    r.success = VekColors::lerp(d.success, o.success, t);
    r.warning = VekColors::lerp(d.warning, o.warning, t);
    r.danger = VekColors::lerp(d.danger, o.danger, t);
    r.textSecondary = VekColors::lerp(d.textSecondary, o.textSecondary, t);
    r.textTertiary = VekColors::lerp(d.textTertiary, o.textTertiary, t);
    r.accentSoft = VekColors::lerp(d.accentSoft, o.accentSoft, t);
    // Chrome and page gradients may differ in stop count between two ambiances, which is why they
    // go through lerpList and its resampling.
    r.barChrome = lerpList(d.barChrome, o.barChrome, t);
    r.tabChrome = lerpList(d.tabChrome, o.tabChrome, t);
    r.tabBorder = VekColors::lerp(d.tabBorder, o.tabBorder, t);
    r.pageGradient = lerpList(d.pageGradient, o.pageGradient, t);
    r.sheetSurface = VekColors::lerp(d.sheetSurface, o.sheetSurface, t);
    r.scrim = VekColors::lerp(d.scrim, o.scrim, t);
    r.toastBackground = VekColors::lerp(d.toastBackground, o.toastBackground, t);
    r.toastText = VekColors::lerp(d.toastText, o.toastText, t);
    r.toastBorder = VekColors::lerp(d.toastBorder, o.toastBorder, t);
    r.paper = VekColors::lerp(d.paper, o.paper, t);
    r.ink = VekColors::lerp(d.ink, o.ink, t);
    r.fillSoft = VekColors::lerp(d.fillSoft, o.fillSoft, t);
    r.fillStrong = VekColors::lerp(d.fillStrong, o.fillStrong, t);
    r.inputFill = VekColors::lerp(d.inputFill, o.inputFill, t);
    r.containerLow = VekColors::lerp(d.containerLow, o.containerLow, t);
    r.containerHigh = VekColors::lerp(d.containerHigh, o.containerHigh, t);
    r.accentPairs = discreteFromOther ? o.accentPairs : d.accentPairs;
    r.shadowSmall = lerpShadows(d.shadowSmall, o.shadowSmall, t);
    r.shadowLarge = lerpShadows(d.shadowLarge, o.shadowLarge, t);
    r.solid = discreteFromOther ? o.solid : d.solid;
    r.ambienceBlobs = discreteFromOther ? o.ambienceBlobs : d.ambienceBlobs;
    r.sheenStrength = d.sheenStrength + (o.sheenStrength - d.sheenStrength) * t;
    r.sheenLight = VekColors::lerp(d.sheenLight, o.sheenLight, t);
    r.sheenTint = VekColors::lerp(d.sheenTint, o.sheenTint, t);
    r.sheenOpacity = d.sheenOpacity + (o.sheenOpacity - d.sheenOpacity) * t;
    return VekTokens(std::move(r));
}
