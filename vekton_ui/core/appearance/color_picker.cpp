/*
 * Converts colours between RGB and HSL, derives the picker's values and track gradients from that,
 * and works out the accents the swatches show. The picker counts saturation and tone in percent
 * while VekHsl uses 0..1, so values are scaled by 100 on each crossing. Swatch accents are not
 * computed here but read from the tokens resolved for an appearance.
 */
#include "vekton_ui/core/appearance/color_picker.h"

#include "vekton_ui/core/appearance/palette.h"

#include <algorithm>
#include <cmath>

VekHsl VekHsl::of(const QColor &color) {
    const double r = color.red() / 255.0;
    const double g = color.green() / 255.0;
    const double b = color.blue() / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double delta = high - low;
    VekHsl hsl;
    hsl.lightness = (high + low) / 2;
    // Black, white and greys stop here with hue and saturation 0, which also keeps the divisions
    // below from having a zero divisor.
    if (delta <= 0)
        return hsl;
    double hue = 0;
    // Exact comparison works because high is a copy of one of the channels. Between red and
    // magenta the result is negative: (255, 0, 128) gives about -30, which becomes 330 below.
    if (high == r)
        hue = 60 * std::fmod((g - b) / delta, 6.0);
    else if (high == g)
        hue = 60 * ((b - r) / delta + 2);
    else
        hue = 60 * ((r - g) / delta + 4);
    hsl.hue = hue < 0 ? hue + 360 : hue;
    hsl.saturation = std::clamp(delta / (1 - std::abs(2 * hsl.lightness - 1)), 0.0, 1.0);
    return hsl;
}

QColor VekHsl::toColor() const {
    const double chroma = (1 - std::abs(2 * lightness - 1)) * saturation;
    // Brings any hue into [0, 360) before choosing a sector: -30 becomes 330 and sector 5, and 360
    // becomes 0.
    const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 60;
    const double x = chroma * (1 - std::abs(std::fmod(h, 2.0) - 1));
    const double m = lightness - chroma / 2;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(h)) {
    case 0:
        r = chroma, g = x;
        break;
    case 1:
        r = x, g = chroma;
        break;
    case 2:
        g = chroma, b = x;
        break;
    case 3:
        g = x, b = chroma;
        break;
    case 4:
        r = x, b = chroma;
        break;
    default:
        r = chroma, b = x;
        break;
    }
    const auto channel = [m](double v) {
        return std::clamp(static_cast<int>(std::lround((v + m) * 255)), 0, 255);
    };
    return QColor(channel(r), channel(g), channel(b));
}

VekPickerValues VekPickerValues::startingAt(const QColor &initial) {
    const VekHsl hsl = VekHsl::of(initial);
    // Clamping can change the colour: black opens with saturation 10 and tone 15, so color() then
    // returns a dark reddish tone.
    return {.hue = hsl.hue,
            .saturation = std::clamp(hsl.saturation * 100, minSaturation, maxSaturation),
            .tone = std::clamp(hsl.lightness * 100, minTone, maxTone)};
}

QColor VekPickerValues::color() const {
    return VekHsl{hue, saturation / 100, tone / 100}.toColor();
}

// The lightness stays at 0.5, so this track follows the hue but not the tone.
QList<QColor> VekPickerValues::saturationTrack() const {
    return {VekHsl{hue, 0.1, 0.5}.toColor(), VekHsl{hue, 1.0, 0.5}.toColor()};
}

QList<QColor> VekPickerValues::toneTrack() const {
    const double s = saturation / 100;
    // The middle stop is needed because a straight blend from the dark end to the light end would
    // miss the fuller colour at half lightness. The ends match minTone and maxTone.
    return {VekHsl{hue, s, 0.15}.toColor(), VekHsl{hue, s, 0.5}.toColor(), VekHsl{hue, s, 0.85}.toColor()};
}

QString vekPickerValueText(double value, const QString &unit) {
    return QString::number(std::lround(value)) + unit;
}

bool VekSwatchRules::customSelected(const VekAppearance &appearance) {
    return std::ranges::none_of(VekPalette::all(),
                                [&](const VekPalette &entry) { return entry.color == appearance.seed(); });
}

QColor VekSwatchRules::seedAccent(const VekAppearance &appearance, const QColor &seed,
                                  VekBrightness brightness) {
    // The bubble is cleared because a set bubble colour would decide accentColor, which is what
    // bubbleAccent relies on.
    return VekTokens::resolve(brightness, appearance.copyWith({.seed = seed, .clearBubble = true}))
        .accentColor();
}

std::optional<QColor> VekSwatchRules::bubbleAccent(const VekAppearance &appearance,
                                                   VekBrightness brightness) {
    // Without this return the seed's accent would be passed off as a bubble colour.
    if (!appearance.bubble())
        return std::nullopt;
    return VekTokens::resolve(brightness, appearance).accentColor();
}

VekTokens VekSwatchRules::previewTokens(const QColor &color, VekBrightness brightness) {
    return VekTokens::resolve(brightness, VekAppearance(color));
}
