/*
 * Checks the arithmetic and wording behind the appearance pickers as plain function calls, with no
 * widget created. Colours go into the HSL and swatch rules, pointer positions into the strip,
 * sweep and step geometry, and step numbers or locale names into the text rules, and each result
 * is compared with a fixed value. Qt Test runs each private slot by itself and, where a slot with
 * the same name plus _data exists, runs the test once for each row it adds. The tests share no
 * state, so they can run in any order.
 */
#include "vekton_ui/core/appearance/appearance_labels.h"
#include "vekton_ui/core/appearance/color_picker.h"
#include "vekton_ui/core/appearance/font_steps.h"
#include "vekton_ui/core/appearance/geometry.h"
#include "vekton_ui/core/appearance/palette.h"

#include <QTest>

class TestVekPickerRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starting values are pulled into the ranges that the sliders can show. Grey has saturation 0
    // but starts at 10, white has lightness 100 but starts at 85, and black starts at 15. The hue
    // is not limited.
    void pickerStartsFromTheColoursHslForm_data() {
        QTest::addColumn<QColor>("initial");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("saturation");
        // What the picker calls tone is HSL lightness in percent: 0x80 is 128, and 128 / 255 gives
        // 50.196.
        QTest::addColumn<double>("tone");
        // A grey has no hue: it starts at 0 rather than at an undefined angle.
        QTest::newRow("grey") << QColor(0x80, 0x80, 0x80) << 0.0 << 10.0 << 50.19607843137255;
        QTest::newRow("white") << QColor(Qt::white) << 0.0 << 10.0 << 85.0;
        QTest::newRow("black") << QColor(Qt::black) << 0.0 << 10.0 << 15.0;
        QTest::newRow("pure blue") << QColor(0, 0, 255) << 240.0 << 100.0 << 50.0;
        // Red is the largest channel and blue exceeds green, so the hue lies below 360: 360 - 60 *
        // 128 / 255 = 329.88. A missing wrap would give about -30 here.
        QTest::newRow("magenta side of red") << QColor(255, 0, 128) << 329.88235294117646 << 100.0 << 50.0;
    }

    void pickerStartsFromTheColoursHslForm() {
        QFETCH(QColor, initial);
        QFETCH(double, hue);
        QFETCH(double, saturation);
        QFETCH(double, tone);
        const VekPickerValues values = VekPickerValues::startingAt(initial);
        QCOMPARE(values.hue, hue);
        QCOMPARE(values.saturation, saturation);
        QCOMPARE(values.tone, tone);
    }

    // The picker works on HSL values, so a palette colour must come back exactly after the
    // conversion both ways. Otherwise opening the picker on it would already change it.
    void hslRoundTripKeepsThePaletteColours() {
        for (const VekPalette &entry : VekPalette::all()) {
            const VekHsl hsl = VekHsl::of(entry.color);
            QCOMPARE(hsl.toColor(), entry.color);
        }
        // The hue slider's end, 360, must give the same red as 0. The extra parentheses keep the
        // commas inside the braces from splitting the macro's arguments.
        QCOMPARE((VekPickerValues{.hue = 360, .saturation = 100, .tone = 50}.color()), QColor(255, 0, 0));
    }

    void valueTextsRoundHalvesAwayFromZero_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        // 214.5 tells the rounding modes apart: rounding halves to even would give 214.
        QTest::newRow("hue half") << 214.5 << u"°"_qs << u"215°"_qs;
        QTest::newRow("hue end") << 360.0 << u"°"_qs << u"360°"_qs;
        QTest::newRow("saturation low") << 10.0 << u"%"_qs << u"10%"_qs;
        QTest::newRow("tone below half") << 84.49 << u"%"_qs << u"84%"_qs;
    }

    void valueTextsRoundHalvesAwayFromZero() {
        QFETCH(double, value);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QCOMPARE(vekPickerValueText(value, unit), text);
    }

    void swatchesShowTheReadableAccentOfTheirColour() {
        const VekAppearance contrast = VekAppearance::defaults().copyWith({.highContrast = true});
        // High contrast also applies to the swatches, so a swatch previews the accent the user
        // would get, not the raw palette colour.
        QCOMPARE(
            VekSwatchRules::seedAccent(contrast, VekPalette::all().constFirst().color, VekBrightness::light)
                .rgba(),
            0xFF4642D1u);
        // A bubble colour never colours a palette swatch.
        const VekAppearance bubbled = VekAppearance::defaults().copyWith({.bubble = QColor(Qt::red)});
        // This seed is already readable on the light surface, so it comes back unchanged even
        // though the appearance carries a red bubble.
        QCOMPARE(
            VekSwatchRules::seedAccent(bubbled, QColor::fromRgba(0xFF5658E8), VekBrightness::light).rgba(),
            0xFF5658E8u);
        // The custom swatch counts as selected once the seed is a colour outside the palette, such
        // as (1, 2, 3). Without a bubble there is no bubble accent to show, and the result tests
        // as false.
        QVERIFY(!VekSwatchRules::customSelected(VekAppearance::defaults()));
        QVERIFY(VekSwatchRules::customSelected(VekAppearance(QColor(1, 2, 3))));
        QVERIFY(!VekSwatchRules::bubbleAccent(VekAppearance::defaults(), VekBrightness::dark));
    }

    void stripMapsPositionsToValuesWithinItsTrack() {
        // The track is inset by 12 at both ends, which leaves 300 - 24 = 276, and its height of 6
        // is centred in 48, so it starts at y = 21.
        const VekStripGeometry strip(QSizeF(300, 48), 15, 85);
        QCOMPARE(strip.track(), QRectF(12, 21, 276, 6));
        QCOMPARE(strip.valueAt(12), 15.0);
        QCOMPARE(strip.valueAt(288), 85.0);
        // A drag can leave the strip, so positions beyond the track give the end values instead of
        // extrapolating.
        QCOMPARE(strip.valueAt(-40), 15.0);
        QCOMPARE(strip.valueAt(900), 85.0);
        // 50 is half way from 15 to 85, so it lands at 12 + 276 / 2 = 150.
        QCOMPARE(strip.xFor(50), 150.0);
        for (double value : {15.0, 33.3, 50.0, 84.9})
            QCOMPARE(strip.valueAt(strip.xFor(value)), value);
    }

    void sweepTurnsClockwiseFromThreeOClock() {
        // Widget y grows downwards, so (50, 90) lies below the centre and is a quarter turn
        // clockwise.
        const QPointF centre(50, 50);
        QCOMPARE(VekSweepGeometry::fractionAt(centre, QPointF(90, 50)), 0.0);
        QCOMPARE(VekSweepGeometry::fractionAt(centre, QPointF(50, 90)), 0.25);
        QCOMPARE(VekSweepGeometry::fractionAt(centre, QPointF(10, 50)), 0.5);
        QCOMPARE(VekSweepGeometry::fractionAt(centre, QPointF(50, 10)), 0.75);
        // Position 1.0 must yield the last colour without reading past the end of the list.
        QCOMPARE(vekGradientAt(vekHueWheelColors(), 1.0), vekHueWheelColors().constLast());
    }

    void stepsMapPositionsToTheNearestStep_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("step");
        const VekStepsGeometry steps(300);
        // Eight ticks make seven gaps between insets of 14 on each side: 272 / 7 is about 38.86,
        // so the first midpoint is near x = 33.43.
        const double gap = (300 - 28) / 7.0;
        QTest::newRow("left of the first tick") << 0.0 << 0;
        QTest::newRow("right of the last tick") << 400.0 << 7;
        QTest::newRow("on the standard tick") << steps.x(1) << 1;
        QTest::newRow("half way rounds up") << 14 + 0.5 * gap << 1;
        QTest::newRow("just below half way") << 14 + 0.49 * gap << 0;
        QTest::newRow("on the last tick") << steps.x(7) << 7;
    }

    void stepsMapPositionsToTheNearestStep() {
        QFETCH(double, x);
        QFETCH(int, step);
        QCOMPARE(VekStepsGeometry(300).nearest(x), step);
    }

    // Each list holds the current value, the value after an increase, the value after a decrease
    // and the row text. Step 1 is the standard size and is announced by word; other steps count
    // from one, so step 0 reads "1 / 8". An empty text marks a move past either end.
    void fontStepsAnnounceTheStandardWordOrTheStep_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("standard") << 1
                                  << QStringList{u"Standard"_qs, u"3 / 8"_qs, u"1 / 8"_qs, u"Standard"_qs};
        QTest::newRow("smallest") << 0 << QStringList{u"1 / 8"_qs, u"Standard"_qs, QString(), QString()};
        QTest::newRow("third") << 2 << QStringList{u"3 / 8"_qs, u"4 / 8"_qs, u"Standard"_qs, QString()};
        QTest::newRow("largest") << 7 << QStringList{u"8 / 8"_qs, QString(), u"7 / 8"_qs, QString()};
    }

    void fontStepsAnnounceTheStandardWordOrTheStep() {
        QFETCH(int, step);
        QFETCH(QStringList, texts);
        const QString standard = u"Standard"_qs;
        QCOMPARE(
            (QStringList{VekFontStepTexts::value(step, standard), VekFontStepTexts::increased(step, standard),
                         VekFontStepTexts::decreased(step, standard),
                         VekFontStepTexts::rowValue(step, standard)}),
            texts);
    }

    // The language part alone decides, whether a region or script follows an underscore or a
    // hyphen. Other locales, including "C", get the English labels.
    void labelsAreChineseForAnyChineseLocale_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("chinese");
        QTest::newRow("zh") << u"zh"_qs << true;
        QTest::newRow("zh_TW") << u"zh_TW"_qs << true;
        QTest::newRow("zh-Hant-HK") << u"zh-Hant-HK"_qs << true;
        QTest::newRow("en_GB") << u"en_GB"_qs << false;
        QTest::newRow("fr") << u"fr"_qs << false;
        QTest::newRow("C") << u"C"_qs << false;
    }

    void labelsAreChineseForAnyChineseLocale() {
        QFETCH(QString, locale);
        QFETCH(bool, chinese);
        const VekAppearanceLabels &labels = VekAppearanceLabels::of(locale);
        QCOMPARE(labels.fontSizeTitle, chinese ? u"字号"_qs : u"Font size"_qs);
        QCOMPARE(labels.picker.sample, chinese ? u"Aa 示例文字"_qs : u"Aa"_qs);
        // Names are matched to palette entries by count, so a new palette colour needs a name in
        // both languages.
        QCOMPARE(labels.paletteNames.size(), VekPalette::all().size());
        QCOMPARE(labels.ambianceNames.size(), 4);
    }
};

// The guiless main creates only a QCoreApplication, so the tests need no display. The moc file is
// included below because a Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestVekPickerRules)

#include "test_vek_picker_rules.moc"
