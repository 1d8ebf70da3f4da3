#pragma once

#include "vekton_ui/core/color/appearance.h"
#include "vekton_ui/core/tokens/tokens.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

// A colour in the HSL model of CSS Color: hue in degrees [0, 360], saturation and lightness 0..1.
struct VekHsl {
    double hue = 0;
    double saturation = 0;
    double lightness = 0;

    // A grey has no hue; it gets 0.
    static VekHsl of(const QColor &color);
    // Opaque, 8 bits per channel.
    QColor toColor() const;
};

// The three values of the picker sheet: hue in degrees 0..360, saturation in percent 10..100 and tone
// (lightness) in percent 15..85, with the colour they make and the gradients of their tracks.
struct VekPickerValues {
    static constexpr double minSaturation = 10;
    static constexpr double maxSaturation = 100;
    static constexpr double minTone = 15;
    static constexpr double maxTone = 85;

    double hue = 0;
    double saturation = maxSaturation;
    double tone = 50;

    // The start colour's HSL form, saturation and tone clamped to their ranges.
    static VekPickerValues startingAt(const QColor &initial);

    QColor color() const;
    QList<QColor> saturationTrack() const;
    QList<QColor> toneTrack() const;
};

// The value rounded to the nearest integer (halves away from zero), followed by the unit.
QString vekPickerValueText(double value, const QString &unit);

// What the palette swatches, the custom swatch and the bubble row show: the accents the interface would
// actually use, made readable for the brightness and every option of the appearance.
class VekSwatchRules {
public:
    // Custom is selected when the seed is none of the palette's colours.
    static bool customSelected(const VekAppearance &appearance);
    // The accent of the appearance with this seed and no bubble colour.
    static QColor seedAccent(const VekAppearance &appearance, const QColor &seed, VekBrightness brightness);
    // The readable bubble colour; none without one.
    static std::optional<QColor> bubbleAccent(const VekAppearance &appearance, VekBrightness brightness);
    // The tokens of the picker's preview: the colour as seed, every other option at its default.
    static VekTokens previewTokens(const QColor &color, VekBrightness brightness);
};
