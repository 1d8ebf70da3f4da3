/*
 * Checks the rules that decide layout and look without drawing anything: navigation by width and
 * fold, keyboard steps, badges, avatars, group dividers, the star background, motion and haptics.
 * Most tests feed plain values to a function and compare the result. The last test is different,
 * as it changes process-wide state in VekMotion and VekHaptics and has to put it back.
 */
#include "vekton_ui/core/ambient/ambience.h"
#include "vekton_ui/core/layout/fold_metrics.h"
#include "vekton_ui/core/layout/navigation_keys.h"
#include "vekton_ui/core/motion/motion.h"
#include "vekton_ui/core/surfaces/surface_rules.h"

#include <QSignalSpy>
#include <QTest>
#include <limits>

// Lets addColumn and QFETCH carry the enumeration through the data table. It has to stand at
// global scope, before the first use of the type as a column.
Q_DECLARE_METATYPE(VekFoldPosture)

class TestVekLayoutRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows sit close to the limits: 719 wide still gets a tab bar and 720 gets a rail. The
    // compact landscape row shows that a window below 720 can also go without the tab bar, if it
    // is low enough.
    void navigationFollowsWidthAndFold_data() {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<QList<QRectF>>("halfOpenedFeatures");
        QTest::addColumn<bool>("tabBar");
        QTest::addColumn<bool>("compactLandscape");
        QTest::addColumn<VekFoldPosture>("posture");
        QTest::newRow("719 x 800: tab bar")
            << QSizeF(719, 800) << QList<QRectF>{} << true << false << VekFoldPosture::none;
        QTest::newRow("720 x 800: rail")
            << QSizeF(720, 800) << QList<QRectF>{} << false << false << VekFoldPosture::none;
        QTest::newRow("600 x 480: compact landscape")
            << QSizeF(600, 480) << QList<QRectF>{} << false << true << VekFoldPosture::none;
        QTest::newRow("560 x 501") << QSizeF(560, 501) << QList<QRectF>{} << true << false
                                   << VekFoldPosture::none;
        QTest::newRow("559 x 400") << QSizeF(559, 400) << QList<QRectF>{} << true << false
                                   << VekFoldPosture::none;
        // The fold has no thickness, but it is half opened and therefore counts. The book posture
        // then gives a rail at a width of 500, where the width alone would give a tab bar.
        QTest::newRow("book, narrow: rail") << QSizeF(500, 800) << QList<QRectF>{QRectF(250, 0, 0, 800)}
                                            << false << false << VekFoldPosture::book;
        // A horizontal hinge gives the tabletop posture, which keeps the tab bar.
        QTest::newRow("tabletop") << QSizeF(600, 900) << QList<QRectF>{QRectF(0, 440, 600, 20)} << true
                                  << false << VekFoldPosture::tabletop;
    }

    void navigationFollowsWidthAndFold() {
        QFETCH(QSizeF, size);
        QFETCH(QList<QRectF>, halfOpenedFeatures);
        QFETCH(bool, tabBar);
        QFETCH(bool, compactLandscape);
        QFETCH(VekFoldPosture, posture);
        QList<VekDisplayFeature> features;
        for (const QRectF &bounds : halfOpenedFeatures)
            features << VekDisplayFeature{bounds, true};
        // The empty second argument means no insets, so only size and fold decide here.
        const VekFoldMetrics metrics = VekFoldMetrics::fromScreen(size, {}, features);
        QCOMPARE(metrics.usesTabBar(), tabBar);
        QCOMPARE(metrics.isCompactLandscape(), compactLandscape);
        QCOMPARE(metrics.posture(), posture);
    }

    void foldPanesAndAnchors() {
        // A half-opened vertical fold without thickness at x = 400 splits the 800 wide screen into
        // two panes of 400. Side by side, there is no preferred place for a dialog.
        const VekFoldMetrics book = VekFoldMetrics::fromScreen(
            QSizeF(800, 600), {}, {{QRectF(QPointF(400, 0), QPointF(400, 600)), true}});
        QCOMPARE(book.firstPane(), QRectF(0, 0, 400, 600));
        QCOMPARE(book.secondPane(), QRectF(400, 0, 400, 600));
        QVERIFY(!book.preferredDialogAnchor());

        // This hinge is not half opened but is 20 thick, and that alone makes it separate the
        // screen.
        const VekFoldMetrics table =
            VekFoldMetrics::fromScreen(QSizeF(600, 900), {}, {{QRectF(0, 440, 600, 20), false}});
        // The centre of the upper pane, which reaches from 0 to 440: x = 600 / 2 and y = 440 / 2.
        QCOMPARE(table.preferredDialogAnchor(), QPointF(300, 220));
        // The lower pane starts below the hinge at 460 and ends at 900, so its centre is at 680.
        QCOMPARE(table.preferredSheetAnchor(), QPointF(300, 680));
        QCOMPARE(table.hinge(), QRectF(0, 440, 600, 20));

        // A flat fold of zero thickness decides nothing.
        const VekFoldMetrics flat =
            VekFoldMetrics::fromScreen(QSizeF(600, 900), {}, {{QRectF(0, 450, 600, 0), false}});
        QCOMPARE(flat.posture(), VekFoldPosture::none);
        QVERIFY(!flat.firstPane() && !flat.preferredSheetAnchor());

        // An inset of less than a pixel is not taken for a strip, while 24 on the left and 30 on
        // the right are.
        QCOMPARE(VekFoldMetrics::fromScreen(QSizeF(800, 600), QMarginsF(0, 0, 0.8, 0)).stripSide(),
                 VekStripSide::none);
        QCOMPARE(VekFoldMetrics::fromScreen(QSizeF(800, 600), QMarginsF(24, 0, 0, 0)).stripSide(),
                 VekStripSide::left);
        QCOMPARE(VekFoldMetrics::fromScreen(QSizeF(800, 600), QMarginsF(0, 0, 30, 0)).stripSide(),
                 VekStripSide::right);

        // Built separately from the same input, to show that equality goes by value and that equal
        // metrics have equal hashes, as a hash container needs.
        const VekFoldMetrics again =
            VekFoldMetrics::fromScreen(QSizeF(600, 900), {}, {{QRectF(0, 440, 600, 20), false}});
        QVERIFY(table == again);
        QCOMPARE(qHash(table), qHash(again));
        QVERIFY(!(table == flat));
    }

    void clampedIndex() {
        QCOMPARE(vekClampedIndex(7, 4), 3);
        QCOMPARE(vekClampedIndex(-2, 4), 0);
        // With no entries the result is 0, which is not a valid index either. Callers have to
        // check for an empty list themselves.
        QCOMPARE(vekClampedIndex(3, 0), 0);
    }

    // Four destinations, the second (1) selected.
    void destinationForKey_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("chosen");
        const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
        const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        QTest::newRow("Ctrl+Tab: next") << int(Qt::Key_Tab) << ctrl << 2;
        // Qt reports Shift+Tab as Key_Backtab. The next row covers the case where the key arrives
        // as Key_Tab with Shift still set, and both have to step back.
        QTest::newRow("Ctrl+Shift+Tab: previous") << int(Qt::Key_Backtab) << ctrlShift << 0;
        QTest::newRow("Ctrl+Shift+Tab unturned") << int(Qt::Key_Tab) << ctrlShift << 0;
        QTest::newRow("Ctrl+1") << int(Qt::Key_1) << ctrl << 0;
        QTest::newRow("Ctrl+4") << int(Qt::Key_4) << ctrl << 3;
        // Digits from the number pad carry KeypadModifier, which must not count as an extra
        // modifier. Alt does count, as the last row shows.
        QTest::newRow("Ctrl+4 on the number pad") << int(Qt::Key_4) << (ctrl | Qt::KeypadModifier) << 3;
        // -1 means that the key chooses nothing. A digit past the last destination is not clamped
        // to it.
        QTest::newRow("Ctrl+5: no such destination") << int(Qt::Key_5) << ctrl << -1;
        QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl << -1;
        QTest::newRow("Tab alone") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << -1;
        QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << -1;
        QTest::newRow("1 alone") << int(Qt::Key_1) << Qt::KeyboardModifiers() << -1;
        QTest::newRow("Ctrl+Alt+1") << int(Qt::Key_1) << (ctrl | Qt::AltModifier) << -1;
    }

    void destinationForKey() {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, chosen);
        QCOMPARE(vekDestinationForKey(key, modifiers, 1, 4), chosen);
    }

    // Stepping goes round at both ends; arrows step only along their own direction.
    void steppingThroughDestinations() {
        QCOMPARE(vekDestinationForKey(Qt::Key_Tab, Qt::ControlModifier, 3, 4), 0);
        QCOMPARE(vekDestinationForKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0, 4), 3);
        // Without destinations there is nothing to choose, so the answer is -1. vekSteppedIndex
        // below returns 0 for an empty list instead.
        QCOMPARE(vekDestinationForKey(Qt::Key_Tab, Qt::ControlModifier, 0, 0), -1);
        QCOMPARE(vekSteppedIndex(0, -1, 4), 3);
        QCOMPARE(vekSteppedIndex(3, 1, 4), 0);
        QCOMPARE(vekSteppedIndex(2, 0, 0), 0);
        // The second argument selects the axis: true listens to Up and Down, false to Left and
        // Right. Keys off that axis give 0, which means no step.
        QCOMPARE(vekArrowStep(Qt::Key_Down, true), 1);
        QCOMPARE(vekArrowStep(Qt::Key_Up, true), -1);
        QCOMPARE(vekArrowStep(Qt::Key_Left, true), 0);
        QCOMPARE(vekArrowStep(Qt::Key_Right, false), 1);
        QCOMPARE(vekArrowStep(Qt::Key_Left, false), -1);
        QCOMPARE(vekArrowStep(Qt::Key_Down, false), 0);
        QCOMPARE(vekArrowStep(Qt::Key_Space, false), 0);
    }

    // Counts below 1 show nothing unless a dot is asked for, and counts above 99 are shortened to
    // "99+".
    void badgeLabel_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("dot");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << false << int(VekBadgeLabel::Kind::none) << QString();
        QTest::newRow("negative") << qint64(-4) << false << int(VekBadgeLabel::Kind::none) << QString();
        QTest::newRow("zero with dot") << qint64(0) << true << int(VekBadgeLabel::Kind::dot) << QString();
        // The dot is asked for here as well, but a positive count takes precedence over it.
        QTest::newRow("one") << qint64(1) << true << int(VekBadgeLabel::Kind::text) << u"1"_qs;
        QTest::newRow("99") << qint64(99) << false << int(VekBadgeLabel::Kind::text) << u"99"_qs;
        QTest::newRow("100") << qint64(100) << false << int(VekBadgeLabel::Kind::text) << u"99+"_qs;
    }

    void badgeLabel() {
        QFETCH(qint64, count);
        QFETCH(bool, dot);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const VekBadgeLabel label = vekBadgeLabel(count, dot);
        QCOMPARE(int(label.kind), kind);
        QCOMPARE(label.text, text);
        // No count at all behaves like zero: the dot decides.
        QCOMPARE(int(vekBadgeLabel(std::nullopt, true).kind), int(VekBadgeLabel::Kind::dot));
    }

    void avatar() {
        // A name of nothing but spaces has no first letter, so a question mark stands in.
        // Otherwise leading spaces are skipped and the letter is made upper case.
        QCOMPARE(vekAvatarInitial(u"   "_qs), u"?"_qs);
        QCOMPARE(vekAvatarInitial(u"  ada"_qs), u"A"_qs);
        QCOMPARE(vekAvatarInitial(u"张三"_qs), u"张"_qs);
        // This emoji takes two UTF-16 units. Taking only the first QChar would leave half a
        // surrogate pair.
        QCOMPARE(vekAvatarInitial(u"\U0001F600x"_qs), u"\U0001F600"_qs);
        // The sign of the seed is dropped, so the index is never negative. 13 gives 1, in line
        // with the remainder after division by 6.
        QCOMPARE(vekAvatarPairIndex(-7), vekAvatarPairIndex(7));
        QCOMPARE(vekAvatarPairIndex(13), 1);
        // The lowest 64-bit value has no positive counterpart.
        QCOMPARE(vekAvatarPairIndex(std::numeric_limits<qint64>::min()), 2);
    }

    void iconBadgeColours() {
        const VekTokens &tokens = VekTokens::light();
        const QColor onSurface(0x1A, 0x1B, 0x20);
        // Code point 0xE002 leaves 4 after division by 6: purple, the fifth accent.
        const VekIconBadgeColors purple = vekIconBadgeColors(tokens, onSurface, 0xE002);
        QCOMPARE(purple.foreground, tokens.accent(VekAccent::purple).foreground());
        QCOMPARE(purple.fill, tokens.accent(VekAccent::purple).background());
        QVERIFY(purple.fillLight.lightnessF() > purple.fill.lightnessF());

        // A given tint replaces the accent that the code point would choose. It is used at full
        // strength in front and as a faint wash for fill and border.
        const VekIconBadgeColors tinted = vekIconBadgeColors(tokens, onSurface, 0xE000, QColor(Qt::red));
        QCOMPARE(tinted.foreground, QColor(Qt::red));
        // The tolerance is tighter than 8-bit alpha allows: 0.14 would become 36 / 255 = 0.1412,
        // which is off by more than 0.001.
        QVERIFY(std::abs(tinted.fill.alphaF() - 0.14) < 1e-3);
        QVERIFY(std::abs(tinted.border.alphaF() - 0.12) < 1e-3);

        // With white as the surface's text colour, the foreground takes that white instead of the
        // tint, and the fill is a little stronger, 0.16 against 0.14.
        const VekIconBadgeColors onWhite =
            vekIconBadgeColors(tokens, QColor(Qt::white), 0xE000, QColor(Qt::red));
        QCOMPARE(onWhite.foreground, QColor(Qt::white));
        QVERIFY(std::abs(onWhite.fill.alphaF() - 0.16) < 1e-3);
    }

    // Each entry describes the divider above the row at the same position, so the first is always
    // empty. A divider takes the inset of the row below it: 72 above the tile, 16 above the plain
    // row.
    void groupDividers() {
        const VekGroupRow tile{false, 72};
        const VekGroupRow plain{false, 16};
        const VekGroupRow spacer{true, 16};
        using Insets = QList<std::optional<double>>;
        QCOMPARE(vekGroupDividers({}), Insets{});
        QCOMPARE(vekGroupDividers({tile}), Insets{std::nullopt});
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(vekGroupDividers({plain, tile, plain}), (Insets{std::nullopt, 72.0, 16.0}));
        // A spacer has no divider above it, and the row after it has none either.
        QCOMPARE(vekGroupDividers({tile, spacer, tile}), (Insets{std::nullopt, std::nullopt, std::nullopt}));
    }

    void starField() {
        const QSizeF size(1000, 800);
        // The count is the density times the full number: 0.35 * 60 = 21. With 6 stars, 2.1
        // becomes 2 and 4.2 becomes 4.
        QCOMPARE(VekAmbience::starCount(0.35, 60), 21);
        QCOMPARE(VekAmbience::starCount(0.7, 60), 42);
        QCOMPARE(VekAmbience::starCount(1.0, 60), 60);
        QCOMPARE(VekAmbience::starCount(0.35, 6), 2);
        QCOMPARE(VekAmbience::starCount(0.7, 6), 4);
        QCOMPARE(VekAmbience::starCount(1.0, 6), 6);
        QCOMPARE(VekAmbience::bandCount(0.35), 1);
        QCOMPARE(VekAmbience::bandCount(0.7), 2);

        // Stars are computed from their index and the size alone, so the same index always gives
        // the same star and these values can be fixed.
        const VekStar first = VekAmbience::star(0, size);
        QCOMPARE(first.center, QPointF(500, 400));
        // Works out to about 1.001. The cube keeps most radii near the lower end of 0.5.
        QCOMPARE(first.radius, 0.5 + 1.4 * 0.71 * 0.71 * 0.71);
        QVERIFY(!first.sparkle);
        QVERIFY(std::abs(first.opacity - (0.35 + 0.55 * 0.29) * 0.65) < 1e-9);

        const QList<VekStar> stars = VekAmbience::stars(size, 1.0, 60);
        QVERIFY(std::any_of(stars.begin(), stars.end(), [](const VekStar &s) { return s.sparkle; }));
        for (const VekStar &star : stars)
            QVERIFY(QRectF(QPointF(0, 0), size).contains(star.center));
        // Proportional on resize.
        const VekStar wide = VekAmbience::star(5, QSizeF(2000, 400));
        // Centres are fractions of the size. Going from 1000 x 800 to 2000 x 400 doubles x and
        // halves y for the same star.
        QCOMPARE(wide.center.x(), VekAmbience::star(5, size).center.x() * 2);
        QCOMPARE(wide.center.y(), VekAmbience::star(5, size).center.y() / 2);

        const auto blobs = VekAmbience::blobs(size, 2);
        QCOMPARE(blobs.size(), 2);
        // On 1000 x 800 this is 0.95 of the width and 0.14 of the height.
        QCOMPARE(blobs.at(1).center, QPointF(950, 112));
        QCOMPARE(blobs.at(0).radius, 900.0);
        // Asking for more blobs than exist gives three instead of failing.
        QCOMPARE(VekAmbience::blobs(size, 5).size(), 3);
    }

    void motionAndHaptics() {
        QSignalSpy changed(VekMotion::instance(), &VekMotion::animationsDisabledChanged);
        QCOMPARE(VekMotion::duration(240), 240);
        VekMotion::setAnimationsDisabled(true);
        QCOMPARE(VekMotion::duration(240), 0);
        // Setting the value it already has sends no signal, so the three calls leave a count of 2.
        // The last call also turns animations back on for whatever runs later in the process.
        VekMotion::setAnimationsDisabled(true);
        VekMotion::setAnimationsDisabled(false);
        QCOMPARE(changed.count(), 2);

        VekHaptics::tap(); // silent without a sink
        QList<VekHapticKind> played;
        // The sink holds a reference to the local list, so it has to be removed before this
        // function returns.
        VekHaptics::setSink([&](VekHapticKind kind) { played << kind; });
        VekHaptics::tap();
        VekHaptics::confirm();
        VekHaptics::warn();
        VekHaptics::setSink({});
        VekHaptics::tap();
        // Exactly three entries show that the taps before the sink was set and after it was
        // removed went nowhere.
        QCOMPARE(played,
                 (QList<VekHapticKind>{VekHapticKind::tap, VekHapticKind::confirm, VekHapticKind::warn}));
    }
};

QTEST_GUILESS_MAIN(TestVekLayoutRules)
#include "test_vek_layout_rules.moc"
