#pragma once

#include <QColor>

// A colour in the polar form of OKLab: lightness 0..1, chroma from 0 upwards, hue in degrees [0, 360).
class VekOklch {
public:
    VekOklch(double lightness, double chroma, double hue)
        : m_lightness(lightness)
        , m_chroma(chroma)
        , m_hue(hue) {}

    double lightness() const { return m_lightness; }
    double chroma() const { return m_chroma; }
    double hue() const { return m_hue; }

private:
    double m_lightness;
    double m_chroma;
    double m_hue;
};

// Colour helpers of the kit. Every colour they produce is opaque and quantised to 8 bits per channel;
// alpha of an input is ignored.
class VekColors {
public:
    static VekOklch oklch(const QColor &color);

    // Out-of-gamut chroma is reduced (lightness and hue kept) until the colour fits sRGB.
    static QColor fromOklch(const VekOklch &value);

    // WCAG 2.x relative luminance and contrast ratio (1 to 21).
    static double relativeLuminance(const QColor &color);
    static double contrast(const QColor &a, const QColor &b);

    // The colour itself when it reaches the target on the background; otherwise the first colour of the
    // same hue and chroma, its lightness moved away from the background's, that does, or the best one found.
    static QColor ensureContrast(const QColor &color, const QColor &background, double target);

    // Linear in each of alpha, red, green and blue; unrounded, so a theme in motion moves smoothly.
    static QColor lerp(const QColor &a, const QColor &b, double t);
};
