/*
 * Converts between sRGB and OKLCH, measures WCAG contrast, and searches for a readable variant of
 * a colour. An sRGB colour is made linear, taken to OKLab and then to polar form; linearAt and
 * encode go the way back. ensureContrast combines the two: it changes lightness in OKLCH, returns
 * to sRGB through fromOklch, and measures the result with contrast.
 */
#include "vekton_ui/core/color/colors.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Linear-light sRGB; channels may lie outside 0..1 until the gamut check or the clamp in encode.
struct Linear {
    double r;
    double g;
    double b;
};

double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// WCAG 2.x keeps the older sRGB threshold.
double wcagLinear(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double toRadians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Inverse of the matrix steps in oklch: polar to a and b, then to cone responses, which are cubed
// to undo the cube root there, then to linear RGB. The result is not limited to the gamut.
Linear linearAt(double lightness, double chroma, double hue) {
    const double a = chroma * std::cos(toRadians(hue));
    const double b = chroma * std::sin(toRadians(hue));
    const double l1 = lightness + 0.3963377774 * a + 0.2158037573 * b;
    const double m1 = lightness - 0.1055613458 * a - 0.0638541729 * b;
    const double s1 = lightness - 0.0894841775 * a - 1.2914855480 * b;
    const double l = l1 * l1 * l1;
    const double m = m1 * m1 * m1;
    const double s = s1 * s1 * s1;
    return {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
            -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
            -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
}

bool inGamut(const Linear &c) {
    // The small tolerance keeps rounding errors in the matrices from rejecting colours on the
    // gamut's edge, such as pure white; encode clamps the excess.
    const auto fits = [](double v) { return v >= -0.001 && v <= 1.001; };
    return fits(c.r) && fits(c.g) && fits(c.b);
}

int encode(double v) {
    // Negative channels take the linear branch, so pow never sees a negative base, which would
    // give NaN.
    const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::round(encoded * 255.0)), 0, 255);
}

QColor encode(const Linear &c) {
    return QColor(encode(c.r), encode(c.g), encode(c.b));
}

} // namespace

VekOklch VekColors::oklch(const QColor &color) {
    const QColor rgb = color.toRgb();
    const double r = linear(rgb.redF());
    const double g = linear(rgb.greenF());
    const double b = linear(rgb.blueF());
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    const double lightness = 0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s;
    const double a = 1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s;
    const double bb = 0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s;
    double hue = std::atan2(bb, a) * 180.0 / std::numbers::pi;
    // atan2 returns -180..180 degrees; -90 becomes 270, keeping the hue in the range VekOklch
    // expects.
    if (hue < 0)
        hue += 360.0;
    return VekOklch(lightness, std::hypot(a, bb), hue);
}

QColor VekColors::fromOklch(const VekOklch &value) {
    const Linear full = linearAt(value.lightness(), value.chroma(), value.hue());
    if (inGamut(full))
        return encode(full);
    // Bisection on chroma: lo is the largest value found to fit, hi one that does not. Zero chroma
    // is a grey, which fits for lightness 0..1, so lo starts there.
    double lo = 0.0;
    double hi = value.chroma();
    // Each pass halves the interval; after 24 a chroma of 0.4 is known to about 0.00000002, far
    // finer than 8-bit channels show.
    for (int i = 0; i < 24; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (inGamut(linearAt(value.lightness(), mid, value.hue())))
            lo = mid;
        else
            hi = mid;
    }
    // Uses lo rather than the last midpoint, which may be out of gamut.
    return encode(linearAt(value.lightness(), lo, value.hue()));
}

double VekColors::relativeLuminance(const QColor &color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * wcagLinear(rgb.redF()) + 0.7152 * wcagLinear(rgb.greenF()) +
           0.0722 * wcagLinear(rgb.blueF());
}

double VekColors::contrast(const QColor &a, const QColor &b) {
    const double ya = relativeLuminance(a);
    const double yb = relativeLuminance(b);
    // The lighter colour goes on top, so argument order does not matter. Black on white gives 1.05
    // / 0.05 = 21.
    return (std::max(ya, yb) + 0.05) / (std::min(ya, yb) + 0.05);
}

QColor VekColors::ensureContrast(const QColor &color, const QColor &background, double target) {
    const double start = contrast(color, background);
    if (start >= target)
        return color;
    // The direction depends on the background alone, so a colour slightly lighter than a light
    // background is still darkened, passing through the background's lightness on its way.
    const bool darken = relativeLuminance(background) > 0.5;
    const VekOklch o = oklch(color);
    QColor best = color;
    double bestRatio = start;
    // Counted by index so that the steps do not drift as repeated additions of 0.005 would.
    for (int i = 0; i < 200; ++i) {
        const double d = i * 0.005;
        const double lightness = std::clamp(darken ? o.lightness() - d : o.lightness() + d, 0.0, 1.0);
        const QColor candidate = fromOklch(VekOklch(lightness, o.chroma(), o.hue()));
        const double ratio = contrast(candidate, background);
        // The candidate is already rounded to 8 bits, so the ratio tested is that of the colour
        // returned.
        if (ratio >= target)
            return candidate;
        if (ratio > bestRatio) {
            best = candidate;
            bestRatio = ratio;
        }
        // Once lightness is clamped at an end, further steps would repeat the same candidate. The
        // first pass is exempt because the input may start at an end: black on a dark background
        // begins at 0.0 and still has to be lightened.
        if (i > 0 && (lightness == 0.0 || lightness == 1.0))
            break;
    }
    return best;
}

QColor VekColors::lerp(const QColor &a, const QColor &b, double t) {
    // t is not clamped here; vekGradientAt passes a fraction within 0..1.
    const auto at = [t](double x, double y) { return static_cast<float>(x + (y - x) * t); };
    return QColor::fromRgbF(at(a.redF(), b.redF()), at(a.greenF(), b.greenF()), at(a.blueF(), b.blueF()),
                            at(a.alphaF(), b.alphaF()));
}
