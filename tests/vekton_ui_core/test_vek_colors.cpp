/*
 * Checks the colour arithmetic of VekColors: conversion to OKLCH and back, mapping of colours that
 * do not fit the gamut, contrast ratios, and ensureContrast, which changes lightness until a
 * target ratio is met. The later tests build on the earlier ones, since they measure results with
 * the same oklch and contrast functions. All inputs are constants and nothing is shared between
 * tests.
 */
#include "vekton_ui/core/color/colors.h"

#include <QTest>
#include <cmath>

namespace {

// fromRgba keeps the alpha byte, while constructing a QColor from a QRgb would make it opaque. The
// tests that use 0x20, 0x00 or 0x80 as alpha depend on this.
QColor argb(QRgb value) {
    return QColor::fromRgba(value);
}

} // namespace

class TestVekColors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void oklchOfTheDefaultSeed() {
        const VekOklch o = VekColors::oklch(argb(0xFF5658E8));
        QVERIFY(std::abs(o.lightness() - 0.546) < 0.001);
        QVERIFY(std::abs(o.chroma() - 0.212) < 0.001);
        QVERIFY(std::abs(o.hue() - 276.2) < 0.1);
        // A grey has practically no chroma, so its hue carries no meaning and is not checked.
        QVERIFY(VekColors::oklch(argb(0xFF808080)).chroma() < 1e-6);
    }

    // Every sampled opaque 8-bit colour survives the trip to OKLCH and back unchanged.
    void roundTripsEightBitColours() {
        QList<QRgb> samples{0xFF000000, 0xFFFFFFFF, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF,
                            0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFF010101, 0xFFFEFEFE};
        // Steps of 15 hit both ends, since 255 = 17 * 15. That makes 18 values per channel and 18
        // * 18 * 18 = 5832 colours, on top of the listed corners and near-black and near-white.
        for (int r = 0; r < 256; r += 15)
            for (int g = 0; g < 256; g += 15)
                for (int b = 0; b < 256; b += 15)
                    samples << qRgb(r, g, b);
        for (QRgb sample : samples) {
            const QColor back = VekColors::fromOklch(VekColors::oklch(argb(sample)));
            // The comparison is exact, so an error of one step in one channel fails, and the first
            // such colour ends the test.
            if (back.rgba() != sample)
                QFAIL(qPrintable(u"%1 came back as %2"_qs.arg(sample, 8, 16).arg(back.rgba(), 8, 16)));
        }
        // Alpha plays no part.
        QCOMPARE(VekColors::fromOklch(VekColors::oklch(argb(0x205658E8))).rgba(), 0xFF5658E8u);
    }

    void lightnessOutsideZeroToOneIsClamped() {
        QCOMPARE(VekColors::fromOklch(VekOklch(1.3, 0.0, 0.0)).rgba(), 0xFFFFFFFFu);
        QCOMPARE(VekColors::fromOklch(VekOklch(-0.2, 0.0, 0.0)).rgba(), 0xFF000000u);
    }

    void outOfGamutChromaLandsOnTheGamutBoundary_data() {
        QTest::addColumn<double>("hue");
        for (double hue : {0.0, 29.0, 142.0, 200.0, 264.0, 330.0})
            QTest::addRow("hue %g", hue) << hue;
    }

    // A chroma of 0.5 is more than sRGB can show at any hue. The mapping has to give up chroma and
    // keep lightness and hue, within the small error that rounding to 8 bits brings.
    void outOfGamutChromaLandsOnTheGamutBoundary() {
        QFETCH(double, hue);
        const QColor mapped = VekColors::fromOklch(VekOklch(0.5, 0.5, hue));
        QVERIFY(mapped.alpha() == 255);
        const QList<int> channels{mapped.red(), mapped.green(), mapped.blue()};
        // A colour on the surface of the RGB cube has at least one channel at 0 or 255. If none
        // is, more chroma would have fitted.
        QVERIFY2(channels.contains(0) || channels.contains(255), "the largest chroma touches the boundary");
        const VekOklch back = VekColors::oklch(mapped);
        QVERIFY(std::abs(back.lightness() - 0.5) < 0.01);
        // Hue is an angle, so the difference is taken around the circle: 359.5 against 0 counts as
        // -0.5, not 359.5.
        QVERIFY(std::abs(std::remainder(back.hue() - hue, 360.0)) < 2.0);
        QVERIFY(back.chroma() < 0.5);
    }

    void contrastRatio() {
        // The largest possible ratio: (1 + 0.05) / (0 + 0.05) = 21.
        QCOMPARE(VekColors::contrast(argb(0xFFFFFFFF), argb(0xFF000000)), 21.0);
        QCOMPARE(VekColors::contrast(argb(0xFF5658E8), argb(0xFF5658E8)), 1.0);
        const double ratio = VekColors::contrast(argb(0xFF5658E8), argb(0xFFFFFFFF));
        // The order of the two colours makes no difference, as the lighter one is always on top of
        // the fraction.
        QCOMPARE(VekColors::contrast(argb(0xFFFFFFFF), argb(0xFF5658E8)), ratio);
        QVERIFY(std::abs(ratio - 5.31) < 0.005);
        // Alpha is ignored: a fully transparent colour is measured as opaque.
        QCOMPARE(VekColors::contrast(argb(0x005658E8), argb(0xFFFFFFFF)), ratio);
    }

    // The expected colours are exact, and the ratio is what that colour measures. It can end a
    // little above the target: 7.09 for a target of 7.
    void ensureContrastWorkedValues_data() {
        QTest::addColumn<QRgb>("color");
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<double>("target");
        QTest::addColumn<QRgb>("expected");
        QTest::addColumn<double>("ratio");
        QTest::newRow("seed on white, 4.5: already readable")
            << 0xFF5658E8u << 0xFFFFFFFFu << 4.5 << 0xFF5658E8u << 5.31;
        QTest::newRow("seed on white, 7: darkened")
            << 0xFF5658E8u << 0xFFFFFFFFu << 7.0 << 0xFF4642D1u << 7.09;
        QTest::newRow("seed on dark surface, 4.5")
            << 0xFF5658E8u << 0xFF191A22u << 4.5 << 0xFF6A72FFu << 4.51;
        QTest::newRow("seed on dark surface, 7") << 0xFF5658E8u << 0xFF191A22u << 7.0 << 0xFF919FFFu << 7.10;
        // A target that cannot be met still gives a colour, here white at 4.48 instead of 7. A
        // caller that depends on the target has to measure the result.
        QTest::newRow("unreachable: best is white")
            << 0xFF5658E8u << 0xFF777777u << 7.0 << 0xFFFFFFFFu << 4.48;
    }

    void ensureContrastWorkedValues() {
        QFETCH(QRgb, color);
        QFETCH(QRgb, background);
        QFETCH(double, target);
        QFETCH(QRgb, expected);
        QFETCH(double, ratio);
        const QColor result = VekColors::ensureContrast(argb(color), argb(background), target);
        QCOMPARE(result.rgba(), expected);
        QVERIFY(std::abs(VekColors::contrast(result, argb(background)) - ratio) < 0.005);
    }

    void ensureContrastReturnsAPassingInputUntouched() {
        // Not re-encoded: even the alpha survives.
        const QColor translucent = argb(0x80000000);
        // Contrast ignores alpha, so this half-transparent black counts as black on white, 21, and
        // passes at once.
        QCOMPARE(VekColors::ensureContrast(translucent, argb(0xFFFFFFFF), 4.5), translucent);
    }

    // Backgrounds just either side of luminance 0.5: the brighter one makes the walk darken.
    void ensureContrastDirectionFollowsTheBackground_data() {
        QTest::addColumn<QRgb>("background");
        QTest::addColumn<bool>("darker");
        QTest::newRow("luminance 0.503: darkens") << 0xFFBCBCBCu << true;
        QTest::newRow("luminance 0.497: lightens") << 0xFFBBBBBBu << false;
    }

    void ensureContrastDirectionFollowsTheBackground() {
        QFETCH(QRgb, background);
        QFETCH(bool, darker);
        const QColor start = argb(0xFF808080);
        // Neither background can reach 21 with any colour, so the walk cannot stop at the start
        // and its direction always shows in the result.
        const QColor result = VekColors::ensureContrast(start, argb(background), 21.0);
        QCOMPARE(VekColors::oklch(result).lightness() < VekColors::oklch(start).lightness(), darker);
    }

    void ensureContrastKeepsHueAndChroma() {
        const QColor result = VekColors::ensureContrast(argb(0xFF3A8A5C), argb(0xFFFFFFFF), 7.0);
        const VekOklch before = VekColors::oklch(argb(0xFF3A8A5C));
        const VekOklch after = VekColors::oklch(result);
        QVERIFY(VekColors::contrast(result, argb(0xFFFFFFFF)) >= 7.0);
        // The tolerances leave room for rounding to 8 bits per channel. Lightness is the one part
        // that is meant to move.
        QVERIFY(std::abs(after.hue() - before.hue()) < 1.5);
        QVERIFY(std::abs(after.chroma() - before.chroma()) < 0.01);
    }
};

QTEST_GUILESS_MAIN(TestVekColors)
#include "test_vek_colors.moc"
