/*
 * Checks VekAppearance as a plain value: its defaults, copies with some fields replaced, equality,
 * and the names of its two enumerations. Each test builds its own objects, so the order of the
 * tests does not matter, and no window system is needed.
 */
#include "vekton_ui/core/color/appearance.h"

#include <QTest>

class TestVekAppearance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void defaultsAreTheConstructorsDefaults() {
        const VekAppearance appearance = VekAppearance::defaults();
        QCOMPARE(appearance.seed().rgba(), 0xFF5658E8u);
        QVERIFY(!appearance.bubble());
        QVERIFY(!appearance.highContrast());
        QVERIFY(!appearance.pureBlack());
        QCOMPARE(appearance.colorVision(), VekColorVision::standard);
        QVERIFY(!appearance.reduceTransparency());
        QCOMPARE(appearance.ambiance(), VekAmbiance::subtle);
    }

    // The base has a bubble and pure black set, both different from the defaults, so a copy that
    // fell back to the defaults would be noticed.
    void copyWithKeepsWhatIsNotGiven() {
        const VekAppearance base(QColor(0x11, 0x22, 0x33), {.bubble = QColor(Qt::red), .pureBlack = true});
        QVERIFY(base.copyWith({}) == base);

        const VekAppearance changed = base.copyWith(
            {.highContrast = true, .colorVision = VekColorVision::blueYellow, .ambiance = VekAmbiance::rich});
        QCOMPARE(changed.seed(), base.seed());
        QCOMPARE(changed.bubble(), base.bubble());
        QVERIFY(changed.pureBlack());
        QVERIFY(changed.highContrast());
        QCOMPARE(changed.colorVision(), VekColorVision::blueYellow);
        QCOMPARE(changed.ambiance(), VekAmbiance::rich);
        QVERIFY(!(changed == base));
    }

    // A bubble left out of the changes means "keep", so leaving it out cannot remove one. That is
    // what clearBubble is for, and it wins when both are given.
    void clearBubbleWinsOverAGivenBubble() {
        const VekAppearance base(QColor(Qt::blue), {.bubble = QColor(Qt::red)});
        QVERIFY(!base.copyWith({.bubble = QColor(Qt::green), .clearBubble = true}).bubble());
        QCOMPARE(base.copyWith({.bubble = QColor(Qt::green)}).bubble(), QColor(Qt::green));
    }

    void equalityComparesEveryFieldByValue() {
        // QColor stores 16 bits per channel. 0x56 becomes 86 * 257 = 22102, and 86 / 255 of 65535
        // is also 22102, so both ways of building the colour agree.
        const VekAppearance a(QColor::fromRgba(0xFF5658E8), {.reduceTransparency = true});
        // The same colour built another way is the same value.
        const VekAppearance b(QColor::fromRgbF(0x56 / 255.0f, 0x58 / 255.0f, 0xE8 / 255.0f),
                              {.reduceTransparency = true});
        QVERIFY(a == b);
        QVERIFY(!(a == a.copyWith({.bubble = QColor(Qt::white)})));
        QVERIFY(!(a == a.copyWith({.reduceTransparency = false})));
        // The seeds differ by a single step of blue, so the comparison has no tolerance.
        QVERIFY(!(a == a.copyWith({.seed = QColor::fromRgba(0xFF5658E9)})));
    }

    void enumerationNamesRoundTrip() {
        for (auto value : {VekColorVision::standard, VekColorVision::redGreen, VekColorVision::blueYellow})
            QCOMPARE(vekColorVisionFromName(vekColorVisionName(value)), value);
        for (auto value : {VekAmbiance::subtle, VekAmbiance::healing, VekAmbiance::vivid, VekAmbiance::rich})
            QCOMPARE(vekAmbianceFromName(vekAmbianceName(value)), value);
        QCOMPARE(vekColorVisionName(VekColorVision::redGreen), u"redGreen"_qs);
        QCOMPARE(vekAmbianceName(VekAmbiance::healing), u"healing"_qs);
        // Lookup is case-sensitive, and an unknown or empty name gives an empty optional rather
        // than a default value.
        QVERIFY(!vekColorVisionFromName(u"RedGreen"));
        QVERIFY(!vekAmbianceFromName(u""));
    }
};

QTEST_GUILESS_MAIN(TestVekAppearance)
#include "test_vek_appearance.moc"
