/*
 * Tests the theme from the bottom up: conversion between colours and hue, chroma and tone, then
 * the scheme generated from a seed, then the theme that lays token colours over that scheme, and
 * last the blend between two themes. The scheme tests measure their results with the same VekHct
 * conversion that the first two tests check, so a failure there makes the later tone and hue
 * readings unreliable. Most generated colours are checked within a tolerance because they have
 * been rounded to colour channels, while roles copied from tokens must match exactly.
 */
#include "vekton_ui/core/color/colors.h"
#include "vekton_ui/core/theme/theme.h"

#include <QTest>
#include <cmath>

namespace {

// fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore, so
// translucent values need this route.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

// Shortest way round the hue circle. For 359 and 1 the difference is 358, the remainder against
// 360 is -2, and the distance is 2. Arguments may lie outside 0 to 360, so callers can add an
// offset to a hue without wrapping it first.
double hueDistance(double a, double b) {
    return std::abs(std::remainder(a - b, 360.0));
}

} // namespace

class TestVekTheme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hctOfKnownColours_data() {
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        QTest::newRow("red") << 0xFFFF0000u << 27.41 << 113.36 << 53.24;
        QTest::newRow("green") << 0xFF00FF00u << 142.14 << 108.41 << 87.74;
        QTest::newRow("blue") << 0xFF0000FFu << 282.79 << 87.23 << 32.30;
        // A hue of -1 tells the test to skip the hue check: white is so close to neutral that its
        // angle carries no meaning. Its chroma is still a small positive number in this model, not
        // zero.
        QTest::newRow("white") << 0xFFFFFFFFu << -1.0 << 2.87 << 100.0;
    }

    void hctOfKnownColours() {
        QFETCH(QRgb, color);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        const VekHct hct = VekHct::fromColor(argb(color));
        if (hue >= 0)
            QVERIFY2(hueDistance(hct.hue(), hue) < 0.2, qPrintable(QString::number(hct.hue())));
        // The expected numbers carry two decimals, so the bounds are wider than that rounding. The
        // measured value is passed as the message because QVERIFY2 would otherwise report only
        // that the condition was false.
        QVERIFY2(std::abs(hct.chroma() - chroma) < 0.2, qPrintable(QString::number(hct.chroma())));
        QVERIFY2(std::abs(hct.tone() - tone) < 0.05, qPrintable(QString::number(hct.tone())));
    }

    void hctRoundTrip() {
        // The samples cover saturated, muted, nearly black, nearly white and gamut-edge colours.
        // One step per channel is allowed because the way back ends in rounded channels.
        for (QRgb value : {0xFF5658E8u, 0xFF3A8A5Cu, 0xFFFF8A3Du, 0xFF101010u, 0xFFF0E0D0u, 0xFF00FFFFu}) {
            const VekHct hct = VekHct::fromColor(argb(value));
            const QColor back = VekHct::toColor(hct.hue(), hct.chroma(), hct.tone());
            const QColor original = argb(value);
            QVERIFY2(std::abs(back.red() - original.red()) <= 1 &&
                         std::abs(back.green() - original.green()) <= 1 &&
                         std::abs(back.blue() - original.blue()) <= 1,
                     qPrintable(back.name()));
        }
        // A chroma the gamut cannot hold is reduced, the tone kept.
        const QColor capped = VekHct::toColor(120.0, 200.0, 50.0);
        // Tone carries the contrast between roles, so it must survive when an unreachable chroma
        // of 200 is cut down.
        QVERIFY(std::abs(VekHct::fromColor(capped).tone() - 50.0) < 0.5);
    }

    // Checks the scheme at contrast level 0. The tones are fixed per role and brightness, for
    // example primary at 40 in light and 80 in dark, and only hue comes through from the seed.
    void tonalSpotFromTheSeed() {
        const QColor seed = argb(0xFF5658E8);
        const double seedHue = VekHct::fromColor(seed).hue();
        const VekColorScheme light = VekColorScheme::tonalSpot(seed, false, 0.0);
        const VekColorScheme dark = VekColorScheme::tonalSpot(seed, true, 0.0);
        const auto tone = [](const QColor &c) { return VekHct::fromColor(c).tone(); };
        QVERIFY(std::abs(tone(light.primary) - 40) < 0.6);
        QVERIFY(std::abs(tone(dark.primary) - 80) < 0.6);
        QVERIFY(std::abs(tone(light.surface) - 98) < 0.6);
        QVERIFY(std::abs(tone(dark.surface) - 6) < 0.6);
        QVERIFY(std::abs(tone(light.primaryContainer) - 90) < 0.6);
        QVERIFY(hueDistance(VekHct::fromColor(light.primary).hue(), seedHue) < 2);
        // The tertiary role sits 60 degrees on from the seed. The sum may pass 360, which
        // hueDistance folds back.
        QVERIFY(hueDistance(VekHct::fromColor(light.tertiary).hue(), seedHue + 60) < 2);
        // Primary has a chroma of about 36 whatever the seed's own chroma is, so a vivid seed
        // yields a calmer primary. Secondary is weaker still, and text on the surface is close to
        // grey.
        QVERIFY(std::abs(VekHct::fromColor(light.primary).chroma() - 36) < 1.5);
        QVERIFY(VekHct::fromColor(light.secondary).chroma() < VekHct::fromColor(light.primary).chroma());
        QVERIFY(VekHct::fromColor(light.onSurface).chroma() < 8);
        QCOMPARE(light.onPrimary.rgba(), 0xFFFFFFFFu);
        QVERIFY(tone(light.inverseSurface) < 25 && tone(dark.inverseSurface) > 85);
    }

    // Compares contrast levels 0 and 1 for the same seed. Both brightnesses are run because
    // foregrounds have to move in opposite directions, darker on a light surface and lighter on a
    // dark one.
    void highContrastLevelRaisesForegroundContrast() {
        const QColor seed = argb(0xFF5658E8);
        for (bool dark : {false, true}) {
            const VekColorScheme standard = VekColorScheme::tonalSpot(seed, dark, 0.0);
            const VekColorScheme high = VekColorScheme::tonalSpot(seed, dark, 1.0);
            QVERIFY(VekColors::contrast(standard.onSurfaceVariant, standard.surface) >= 4.4);
            QVERIFY(VekColors::contrast(high.onSurfaceVariant, high.surface) >= 10.5);
            QVERIFY(VekColors::contrast(high.primary, high.surface) >= 6.9);
            // The faint outline has no fixed target here; it only has to stand out more than at
            // the standard level.
            QVERIFY(VekColors::contrast(high.outlineVariant, high.surface) >
                    VekColors::contrast(standard.outlineVariant, standard.surface));
            QVERIFY(VekColors::contrast(high.onSurface, high.surface) > 15);
        }
    }

    // The seven roles are primary, on-primary, surface, three surface containers and error. They
    // replace the generated colours, so light primary is the seed 0xFF5658E8 itself and not its
    // tone 40 variant. This keeps scheme-based controls in step with those that read tokens
    // directly.
    void themeTakesSevenRolesFromTheTokens() {
        const VekAppearance appearance = VekAppearance::defaults();
        const VekTheme light = VekTheme::build(appearance, VekBrightness::light);
        const VekTheme dark = VekTheme::build(appearance, VekBrightness::dark);
        QCOMPARE(light.scheme.primary.rgba(), 0xFF5658E8u);
        QCOMPARE(light.scheme.onPrimary.rgba(), 0xFFFFFFFFu);
        QCOMPARE(dark.scheme.primary.rgba(), 0xFF6A72FFu);
        QCOMPARE(dark.scheme.onPrimary.rgba(), 0xFF0E0F15u);
        QCOMPARE(dark.scheme.surface, dark.tokens.surface());
        // The lowest container takes the page canvas, not a container token.
        QCOMPARE(dark.scheme.surfaceContainerLowest, dark.tokens.canvas());
        QCOMPARE(dark.scheme.surfaceContainerLow, dark.tokens.containerLow());
        QCOMPARE(dark.scheme.surfaceContainerHigh, dark.tokens.containerHigh());
        QCOMPARE(light.scheme.error, light.tokens.danger());
        QCOMPARE(light.titleMedium.size, 17.0);
        QCOMPARE(light.bodyMedium.lineHeight, 1.45);
        QCOMPARE(light.displayLarge.letterSpacing, -0.8);
        // QColor stores channels in 16 bits, so 0.44 comes back a tiny step off and needs a
        // tolerance.
        QVERIFY(std::abs(light.divider.alphaF() - 0.44) < 1e-4);

        // A bubble moves primary and on-primary only; the generated roles follow the seed.
        const VekTheme bubbled =
            VekTheme::build(appearance.copyWith({.bubble = argb(0xFF1E8E3E)}), VekBrightness::light);
        QVERIFY(bubbled.scheme.primary != light.scheme.primary);
        QCOMPARE(bubbled.scheme.secondary, light.scheme.secondary);
        QCOMPARE(bubbled.scheme.primaryContainer, light.scheme.primaryContainer);
        QCOMPARE(bubbled.scheme.onSurfaceVariant, light.scheme.onSurfaceVariant);

        // High contrast reaches the scheme through its contrast level.
        const VekTheme high =
            VekTheme::build(appearance.copyWith({.highContrast = true}), VekBrightness::light);
        // Compared as ratios because high contrast may change both the text and the surface
        // beneath it.
        QVERIFY(VekColors::contrast(high.scheme.onSurfaceVariant, high.scheme.surface) >
                VekColors::contrast(light.scheme.onSurfaceVariant, light.scheme.surface));
        QCOMPARE(VekShapes::squircleCorner(16), 34.4);
        QCOMPARE(VekShapes::squircleTopCorner(), 51.6);
    }

    // A theme change from light to dark with a new seed: every colour moves in a straight line.
    void lerpMovesTokensSchemeAndInteractionColours() {
        const VekTheme a = VekTheme::build(VekAppearance::defaults(), VekBrightness::light);
        const VekTheme b = VekTheme::build(VekAppearance(argb(0xFF1E8E3E)), VekBrightness::dark);
        // Checks each channel against the plain mean of the two ends, alpha included. Colour
        // channels are averaged without weighting by alpha, which matters for translucent colours
        // such as the divider.
        const auto halfway = [](const QColor &x, const QColor &y, const QColor &mid) {
            return std::abs(mid.redF() - (x.redF() + y.redF()) / 2) < 1e-4 &&
                   std::abs(mid.greenF() - (x.greenF() + y.greenF()) / 2) < 1e-4 &&
                   std::abs(mid.blueF() - (x.blueF() + y.blueF()) / 2) < 1e-4 &&
                   std::abs(mid.alphaF() - (x.alphaF() + y.alphaF()) / 2) < 1e-4;
        };
        const VekTheme half = a.lerp(b, 0.5);
        QVERIFY(halfway(a.scheme.primary, b.scheme.primary, half.scheme.primary));
        QVERIFY(halfway(a.scheme.tertiary, b.scheme.tertiary, half.scheme.tertiary));
        QVERIFY(halfway(a.scheme.onInverseSurface, b.scheme.onInverseSurface, half.scheme.onInverseSurface));
        QVERIFY(halfway(a.divider, b.divider, half.divider));
        QVERIFY(halfway(a.highlight, b.highlight, half.highlight));
        QVERIFY(halfway(a.tokens.canvas(), b.tokens.canvas(), half.tokens.canvas()));
        QVERIFY(halfway(a.tokens.textSecondary(), b.tokens.textSecondary(), half.tokens.textSecondary()));
        // A flag cannot be blended, so it flips to the target's value at exactly 0.5 and still has
        // the old value at 0.49.
        QVERIFY(half.scheme.dark);
        QVERIFY(!a.lerp(b, 0.49).scheme.dark);

        // The ends are compared exactly, with no tolerance: a finished animation must leave the
        // very colours of the target theme, or later comparisons would see a change.
        const VekTheme start = a.lerp(b, 0);
        const VekTheme end = a.lerp(b, 1);
        QCOMPARE(start.scheme.surfaceContainerHigh, a.scheme.surfaceContainerHigh);
        QCOMPARE(start.tokens.accentColor(), a.tokens.accentColor());
        QCOMPARE(start.focus, a.focus);
        QCOMPARE(end.scheme.outlineVariant, b.scheme.outlineVariant);
        QCOMPARE(end.tokens.surface(), b.tokens.surface());
        QCOMPARE(end.selection, b.selection);
    }
};

// Colours need no window system, so a core application is enough to run these tests.
QTEST_GUILESS_MAIN(TestVekTheme)
#include "test_vek_theme.moc"
