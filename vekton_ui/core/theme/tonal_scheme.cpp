/*
 * Converts colours between sRGB and hue, chroma and tone, and generates a colour scheme on top of
 * that conversion. Reading a colour is a direct calculation through XYZ and CAM16; going back is a
 * numeric search, first for the lightness that gives the wanted tone and then, if sRGB cannot show
 * the result, for a lower chroma. Scheme generation works on tones alone: contrast is settled
 * between tone numbers, and only the chosen tones are turned into colours. All conversions share
 * one set of viewing conditions, computed on first use.
 */
#include "vekton_ui/core/theme/tonal_scheme.h"

#include "vekton_ui/core/color/colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

Vec3 times(const Mat3 &m, const Vec3 &v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Linear sRGB (0..100) to CIE XYZ (D65) and back.
constexpr Mat3 rgbToXyz{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
// Inverse of rgbToXyz. The two have to change together, or a colour sent through both would come
// back shifted.
constexpr Mat3 xyzToRgb{{{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
                         {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
                         {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}}};
// CAM16 cone responses.
constexpr Mat3 xyzToCam16{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
// Inverse of xyzToCam16, under the same rule.
constexpr Mat3 cam16ToXyz{{{1.8620678, -1.0112547, 0.14918678},
                           {0.38752654, 0.62144744, -0.00897398},
                           {-0.0158415, -0.03412294, 1.0499644}}};

// The sRGB transfer curve on 0..1 values: a straight segment near black, a power curve above it.
// An encoded 0.5 gives (0.555 / 1.055)^2.4, about 0.214.
double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
// Undoes toLinear; the switch point 0.0031308 is the linear value of 0.04045, so both directions
// change branch at the same colour.
double fromLinear(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// CIE L* to luminance Y on a 0..100 scale. Tone 50 gives f = 66 / 116 and Y of about 18.4. At tone
// 8 and below the cube is replaced by a straight line, which reaches exactly 0 at tone 0.
double yFromTone(double tone) {
    const double f = (tone + 16.0) / 116.0;
    const double cube = f * f * f;
    return 100.0 * (cube > 216.0 / 24389.0 ? cube : (116.0 * f - 16.0) / (24389.0 / 27.0));
}

// Inverse of yFromTone, with the same threshold applied to Y / 100 so that the two agree on both
// sides of it.
double toneFromY(double y) {
    const double ratio = y / 100.0;
    const double f = ratio > 216.0 / 24389.0 ? std::cbrt(ratio) : (24389.0 / 27.0 * ratio + 16.0) / 116.0;
    return 116.0 * f - 16.0;
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180.0;
}

// Viewing conditions: D65 white, a mid-grey background (L* 50), average surround, adapting luminance
// of a typical screen.
struct Viewing {
    // Per-cone gain that adapts a colour to the white point.
    Vec3 rgbD;
    double fl, n, z, nbb, aw, c = 0.69, nc = 1.0;

    // The order matters: adapt() reads rgbD and fl, so both must be set before it is called for
    // the white, and aw also needs nbb.
    Viewing() {
        const Vec3 white{95.047, 100.0, 108.883};
        // Tone 50 has Y of about 18.4, which makes la about 11.7.
        const double la = 200.0 / std::numbers::pi * yFromTone(50.0) / 100.0;
        const double f = 1.0;
        // Degree of adaptation to the white, about 0.845 for this la. The clamp keeps it a valid
        // mixing share if the conditions are changed.
        const double d = std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-la - 42.0) / 92.0)), 0.0, 1.0);
        const Vec3 cone = times(xyzToCam16, white);
        // Mixes full adaptation with none: at d = 1 the white's cone value would be scaled to
        // exactly 100, at d = 0 the gain would be 1.
        for (int i = 0; i < 3; ++i)
            rgbD[static_cast<std::size_t>(i)] = d * (100.0 / cone[static_cast<std::size_t>(i)]) + 1.0 - d;
        const double k = 1.0 / (5.0 * la + 1.0);
        const double k4 = k * k * k * k;
        fl = k4 * la + 0.1 * (1.0 - k4) * (1.0 - k4) * std::cbrt(5.0 * la);
        n = yFromTone(50.0) / white[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        const Vec3 adapted = adapt(cone);
        // The white's achromatic response, with the same 2 : 1 : 0.05 weights as p2 in camFromXyz.
        // That match is what gives white a J of 100.
        aw = (2.0 * adapted[0] + adapted[1] + 0.05 * adapted[2]) * nbb;
    }

    Vec3 adapt(const Vec3 &cone) const {
        Vec3 out;
        for (std::size_t i = 0; i < 3; ++i) {
            // The magnitude is compressed and the sign put back afterwards, because a negative
            // base with a fractional exponent gives NaN. The result stays below 400 in magnitude,
            // which linearFromCam relies on when it inverts this step.
            const double x = std::pow(fl * std::abs(rgbD[i] * cone[i]) / 100.0, 0.42);
            out[i] = std::copysign(400.0 * x / (x + 27.13), cone[i]);
        }
        return out;
    }
};

const Viewing &viewing() {
    // Built once, on the first conversion, and then shared read-only by every caller.
    static const Viewing conditions;
    return conditions;
}

// Hue in degrees from 0 to 360, chroma, and the CAM16 lightness J. J is not the tone: VekHct takes
// its tone from luminance instead.
struct Cam {
    double hue, chroma, j;
};

// Expects XYZ on the 0..100 scale, matching the white the viewing conditions were built with.
Cam camFromXyz(const Vec3 &xyz) {
    const Viewing &v = viewing();
    const Vec3 a3 = v.adapt(times(xyzToCam16, xyz));
    // The opponent axes: a runs from green to red, b from blue to yellow. Both are near 0 for a
    // grey, so its chroma is near 0 too and its hue carries little meaning.
    const double a = (11.0 * a3[0] - 12.0 * a3[1] + a3[2]) / 11.0;
    const double b = (a3[0] + a3[1] - 2.0 * a3[2]) / 9.0;
    const double u = (20.0 * a3[0] + 20.0 * a3[1] + 21.0 * a3[2]) / 20.0;
    const double p2 = (40.0 * a3[0] + 20.0 * a3[1] + a3[2]) / 20.0;
    double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
    // atan2 covers -180..180, so -90 becomes 270.
    if (hue < 0)
        hue += 360.0;
    // A negative response is cut to 0 before the fractional power, which would turn it into NaN.
    const double j = 100.0 * std::pow(std::max(0.0, p2 * v.nbb / v.aw), v.c * v.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(radians(huePrime) + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * v.nc * v.nbb;
    // The 0.305 keeps the divisor above 0 for black, where u is 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, v.n), 0.73);
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

// Linear sRGB (0..1) of the colour with this CAM16 lightness J, chroma and hue.
Vec3 linearFromCam(double j, double chroma, double hue) {
    // Runs camFromXyz backwards, using the same viewing conditions. The result is not clamped: a
    // channel below 0 or above 1 is how fits() learns that sRGB cannot show the colour.
    const Viewing &v = viewing();
    // J sits in the divisor, so black is handled apart and gets no chroma.
    const double alpha = j <= 0 ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, v.n), 0.73), 1.0 / 0.9);
    const double h = radians(hue);
    // The hue is not moved past 20.14 degrees as in camFromXyz; cosine repeats every 360 degrees,
    // so both directions get the same factor.
    const double eHue = 0.25 * (std::cos(h + 2.0) + 3.8);
    const double ac = v.aw * std::pow(j / 100.0, 1.0 / v.c / v.z);
    const double p1 = eHue * (50000.0 / 13.0) * v.nc * v.nbb;
    const double p2 = ac / v.nbb;
    // Solves for the length of the (a, b) vector along the given hue. With chroma 0, t is 0, so a
    // and b vanish and the result is a grey.
    const double gamma =
        23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * std::cos(h) + 108.0 * t * std::sin(h));
    const double a = gamma * std::cos(h);
    const double b = gamma * std::sin(h);
    // Solves the sums for p2, a and b for the three adapted responses. For a grey each is 460 /
    // 1403 of p2, about 0.328, the same as 20 / 61 from the weights 40 + 20 + 1 over 20.
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                       (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone;
    for (std::size_t i = 0; i < 3; ++i) {
        // Inverts the compression in adapt(). A response above 400 has no counterpart there and
        // makes the quotient negative; the floor at 0 prevents NaN from the power that follows.
        const double base = std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = std::copysign(100.0 / v.fl * std::pow(base, 1.0 / 0.42), adapted[i]) / v.rgbD[i];
    }
    const Vec3 rgb = times(xyzToRgb, times(cam16ToXyz, cone));
    return {rgb[0] / 100.0, rgb[1] / 100.0, rgb[2] / 100.0};
}

// Uses the same weights as the Y row of rgbToXyz, so it can be compared directly with yFromTone
// divided by 100.
double luminance(const Vec3 &linear) {
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2];
}

bool fits(const Vec3 &linear) {
    // The small tolerance keeps colours on the edge of sRGB from being rejected for rounding error
    // left by the search; encode() clamps away what it lets through.
    return std::all_of(linear.begin(), linear.end(), [](double c) { return c >= -1e-4 && c <= 1.0001; });
}

// The J at which the colour of this hue and chroma has the luminance of the tone.
Vec3 linearAtTone(double hue, double chroma, double tone) {
    const double target = yFromTone(tone) / 100.0;
    double lo = 0.0;
    double hi = 100.0;
    // Bisection, relying on luminance rising with J. Forty halvings shrink the range of 100 to
    // about 1e-10. The luminance compared here is unclipped, so the tone can be met by a colour
    // that does not fit sRGB; toColor deals with that.
    for (int i = 0; i < 40; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (luminance(linearFromCam(mid, chroma, hue)) < target)
            lo = mid;
        else
            hi = mid;
    }
    return linearFromCam((lo + hi) / 2.0, chroma, hue);
}

QColor encode(const Vec3 &linear) {
    const auto channel = [](double c) {
        // The inner clamp absorbs the overshoot fits() tolerates: 1.0001 becomes 255 and a
        // slightly negative channel becomes 0.
        return std::clamp(static_cast<int>(std::round(fromLinear(std::clamp(c, 0.0, 1.0)) * 255.0)), 0, 255);
    };
    return QColor(channel(linear[0]), channel(linear[1]), channel(linear[2]));
}

} // namespace

VekHct VekHct::fromColor(const QColor &color) {
    // The colour may be stored in another model such as HSV, so it is converted before its
    // channels are read. Alpha plays no part in the result.
    const QColor rgb = color.toRgb();
    const Vec3 linear{toLinear(rgb.redF()) * 100.0, toLinear(rgb.greenF()) * 100.0,
                      toLinear(rgb.blueF()) * 100.0};
    const Vec3 xyz = times(rgbToXyz, linear);
    const Cam cam = camFromXyz(xyz);
    // Tone comes from the Y of the same XYZ value, which is what lets toColor search by luminance.
    return VekHct(cam.hue, cam.chroma, toneFromY(xyz[1]));
}

QColor VekHct::toColor(double hue, double chroma, double tone) {
    // At both ends hue and chroma make no visible difference, so the search is skipped and exact
    // black or white is returned.
    if (tone <= 0.0001)
        return QColor(0, 0, 0);
    if (tone >= 99.9999)
        return QColor(255, 255, 255);
    const Vec3 full = linearAtTone(hue, chroma, tone);
    if (fits(full))
        return encode(full);
    // Hue and tone are held and only chroma gives way, so contrast worked out from tones still
    // applies to the reduced colour. Each step runs a full search at its own chroma; with the
    // first try and the final colour that makes 22 searches of 41 evaluations, 902 in all, so
    // results are worth keeping.
    double lo = 0.0;
    double hi = chroma;
    for (int i = 0; i < 20; ++i) {
        const double mid = (lo + hi) / 2.0;
        if (fits(linearAtTone(hue, mid, tone)))
            lo = mid;
        else
            hi = mid;
    }
    // Uses lo, the highest chroma seen to fit, or 0 if none did; hi may lie just outside sRGB.
    return encode(linearAtTone(hue, lo, tone));
}

namespace {

// A fixed hue and chroma from which colours are drawn by tone alone. Nothing is cached: each call
// to at() is a full toColor conversion.
struct Palette {
    double hue;
    double chroma;
    QColor at(double tone) const { return VekHct::toColor(hue, chroma, tone); }
};

// Contrast ratio between two tones, from their luminance.
double toneRatio(double a, double b) {
    // Adding 5 on the 0..100 scale equals the 0.05 of the WCAG contrast formula. White against
    // black gives 105 / 5 = 21, the largest ratio possible; the order of the arguments does not
    // matter.
    const double ya = yFromTone(a);
    const double yb = yFromTone(b);
    return (std::max(ya, yb) + 5.0) / (std::min(ya, yb) + 5.0);
}

// The tone nearest to the natural one that reaches the ratio against the background tone, moving away
// from the background; the extreme tone when none does.
double toneFor(double natural, double background, double ratio) {
    if (toneRatio(natural, background) >= ratio)
        return natural;
    // With equal tones there is no side to continue on, so a background below 50 sends the search
    // lighter and any other sends it darker.
    const bool lighter = natural > background || (natural == background && background < 50);
    // Half-tone steps: natural 40 on background 98 with a ratio of 7 stops at 36.5, where the
    // ratio is about 7.002, while 37 gives only 6.87.
    for (double tone = natural; lighter ? tone <= 100.0 : tone >= 0.0; tone += lighter ? 0.5 : -0.5) {
        if (toneRatio(tone, background) >= ratio)
            return tone;
    }
    return lighter ? 100.0 : 0.0;
}

// A contrast requirement at level 0 and at level 1.
struct Curve {
    // Contrast levels in between are interpolated and those outside 0..1 clamped: 4.5 and 7 at
    // level 0.5 give 5.75.
    double normal;
    double high;
    double at(double level) const { return normal + (high - normal) * std::clamp(level, 0.0, 1.0); }
};

} // namespace

VekColorScheme VekColorScheme::tonalSpot(const QColor &seed, bool dark, double contrastLevel) {
    // Only the hue of the seed is used. Its chroma and tone are ignored, so a pale and a vivid
    // seed of equal hue give the same scheme.
    const VekHct source = VekHct::fromColor(seed);
    const Palette primary{source.hue(), 36.0};
    const Palette secondary{source.hue(), 16.0};
    // The wrap keeps the hue below 360: 330 turns to 30.
    const Palette tertiary{std::fmod(source.hue() + 60.0, 360.0), 24.0};
    const Palette neutral{source.hue(), 6.0};
    const Palette neutralVariant{source.hue(), 8.0};
    // Independent of the seed, so errors keep one hue in every scheme.
    const Palette error{25.0, 84.0};

    const auto pick = [dark](double light, double darkTone) { return dark ? darkTone : light; };
    const double surfaceTone = pick(98, 6);
    // Captures contrastLevel, so every tone chosen through this helper reacts to it; tones taken
    // straight from pick() do not.
    const auto against = [&](double natural, double background, Curve curve) {
        return toneFor(natural, background, curve.at(contrastLevel));
    };
    const Curve accentCurve{4.5, 7.0};
    // At level 1 this asks for 21, which only pure black against pure white reaches, so text goes
    // to tone 0 or 100.
    const Curve textCurve{7.0, 21.0};
    // A ratio of 1 holds for any two tones, so at level 0 containers keep their natural tone. At
    // level 1 the light container moves from 90 to 48.5 to reach 4.5 against surface tone 98.
    const Curve containerCurve{1.0, 4.5};
    const Curve variantCurve{4.5, 11.0};

    VekColorScheme s;
    s.dark = dark;
    struct Family {
        // References and pointers to locals of this function; a Family must not outlive the loop.
        const Palette &palette;
        QColor *role, *onRole, *container, *onContainer;
    };
    for (const Family &family :
         {Family{primary, &s.primary, &s.onPrimary, &s.primaryContainer, &s.onPrimaryContainer},
          Family{secondary, &s.secondary, &s.onSecondary, &s.secondaryContainer, &s.onSecondaryContainer},
          Family{tertiary, &s.tertiary, &s.onTertiary, &s.tertiaryContainer, &s.onTertiaryContainer},
          Family{error, &s.error, &s.onError, &s.errorContainer, &s.onErrorContainer}}) {
        // The role and container tones are fixed first because the text on them is measured
        // against the tone actually chosen, which contrast may have moved from the natural one.
        const double role = against(pick(40, 80), surfaceTone, accentCurve);
        const double container = against(pick(90, 30), surfaceTone, containerCurve);
        *family.role = family.palette.at(role);
        *family.onRole = family.palette.at(against(pick(100, 20), role, textCurve));
        *family.container = family.palette.at(container);
        *family.onContainer = family.palette.at(against(pick(10, 90), container, variantCurve));
    }
    // A fixed tone that ignores the contrast level.
    s.inversePrimary = primary.at(pick(80, 40));
    s.surface = neutral.at(surfaceTone);
    s.onSurface = neutral.at(against(pick(10, 90), surfaceTone, textCurve));
    s.onSurfaceVariant = neutralVariant.at(against(pick(30, 80), surfaceTone, variantCurve));
    s.outline = neutralVariant.at(against(pick(50, 60), surfaceTone, Curve{3.0, 7.0}));
    s.outlineVariant = neutralVariant.at(against(pick(80, 30), surfaceTone, containerCurve));
    // Surfaces stay put at every contrast level, since the foregrounds move against them. From
    // lowest to highest they darken from 100 to 90 in light mode and lighten from 4 to 22 in dark
    // mode.
    s.surfaceContainerLowest = neutral.at(pick(100, 4));
    s.surfaceContainerLow = neutral.at(pick(96, 10));
    s.surfaceContainer = neutral.at(pick(94, 12));
    s.surfaceContainerHigh = neutral.at(pick(92, 17));
    s.surfaceContainerHighest = neutral.at(pick(90, 22));
    const double inverseTone = pick(20, 90);
    s.inverseSurface = neutral.at(inverseTone);
    // Measured against the inverse surface, not the normal one, because that is what it is drawn
    // on.
    s.onInverseSurface = neutral.at(against(pick(95, 20), inverseTone, textCurve));
    return s;
}

VekColorScheme VekColorScheme::lerp(const VekColorScheme &other, double t) const {
    // A role added to the class must be added here as well; left out, it would stay a default,
    // invalid colour in every blended scheme.
    static constexpr QColor VekColorScheme::*roles[] = {&VekColorScheme::primary,
                                                        &VekColorScheme::onPrimary,
                                                        &VekColorScheme::primaryContainer,
                                                        &VekColorScheme::onPrimaryContainer,
                                                        &VekColorScheme::inversePrimary,
                                                        &VekColorScheme::secondary,
                                                        &VekColorScheme::onSecondary,
                                                        &VekColorScheme::secondaryContainer,
                                                        &VekColorScheme::onSecondaryContainer,
                                                        &VekColorScheme::tertiary,
                                                        &VekColorScheme::onTertiary,
                                                        &VekColorScheme::tertiaryContainer,
                                                        &VekColorScheme::onTertiaryContainer,
                                                        &VekColorScheme::error,
                                                        &VekColorScheme::onError,
                                                        &VekColorScheme::errorContainer,
                                                        &VekColorScheme::onErrorContainer,
                                                        &VekColorScheme::surface,
                                                        &VekColorScheme::onSurface,
                                                        &VekColorScheme::onSurfaceVariant,
                                                        &VekColorScheme::surfaceContainerLowest,
                                                        &VekColorScheme::surfaceContainerLow,
                                                        &VekColorScheme::surfaceContainer,
                                                        &VekColorScheme::surfaceContainerHigh,
                                                        &VekColorScheme::surfaceContainerHighest,
                                                        &VekColorScheme::outline,
                                                        &VekColorScheme::outlineVariant,
                                                        &VekColorScheme::inverseSurface,
                                                        &VekColorScheme::onInverseSurface};
    VekColorScheme result;
    result.dark = t < 0.5 ? dark : other.dark;
    for (QColor VekColorScheme::*role : roles)
        result.*role = VekColors::lerp(this->*role, other.*role, t);
    return result;
}
