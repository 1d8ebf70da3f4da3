/*
 * Drives the appearance section with clicks, drags, keys and accessibility actions, and checks
 * what it hands to its host. Input makes the section call a callback; the scene's callback records
 * the call in the probe and, for the appearance, the mode and the font step, stores the value in
 * the host, whose binding brings it back to the section. Checks of "selected" and of later calls
 * therefore rely on that round trip. Each test gets a new harness from init() and loads its scene
 * itself, while cleanup() resets the theme and motion settings, which outlive a harness.
 */
#include "qml_harness.h"
#include "vekton_ui/core/appearance/color_picker.h"
#include "vekton_ui/core/motion/motion.h"
#include "vekton_ui/quick/theme_controller.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

namespace {

// The section on a page whose host keeps the values the section hands on and records every call.
const QString sectionScene = uR"(
    VekPage {
        id: host
        objectName: "host"
        anchors.fill: parent
        title: "Appearance"
        property var appearance: VekAppearanceRules.defaultAppearance()
        property int mode: VekThemeMode.System
        property int step: %1
        VekAppearanceSection {
            appearance: host.appearance
            themeMode: host.mode
            labels: VekAppearanceRules.labels("en")
            fontStep: host.step
            changeAppearance: function(value) {
                probe.record("appearance seed:" + value.seed + " bubble:" + (value.hasBubble ? value.bubble : "none")
                             + " ambiance:" + value.ambiance + " vision:" + value.colorVision
                             + " contrast:" + value.highContrast)
                host.appearance = value
            }
            changeThemeMode: function(mode) { probe.record("mode:" + mode); host.mode = mode }
            changeFontStep: function(step) { probe.record("step:" + step); host.step = step }
            changeBoldText: function(on) { probe.record("bold:" + on) }
            changeReduceMotion: function(on) { probe.record("motion:" + on) }
        }
    })"_qs;

} // namespace

class TestVekAppearanceSection : public QObject {
    Q_OBJECT

private:
    // Made in init() and deleted in cleanup(), so that the window is gone before the warnings are
    // checked.
    QmlHarness *harness = nullptr;

    // The step replaces the scene's "%1". The window is tall because click() does not scroll: an
    // item has to lie on the window to be hit.
    bool open(int step = 1, QSize size = QSize(560, 1900)) {
        return harness->load(sectionScene.arg(step), size);
    }

    // Leaves out the tap haptics, which share the probe with the callbacks, so sizes and positions
    // count callbacks. Other haptics stay in and would show up as an extra call.
    QStringList calls() {
        QStringList entries = harness->probe().entries;
        entries.removeAll(u"haptic:tap"_qs);
        return entries;
    }

    QQuickItem *waitFor(const QString &name) {
        QQuickItem *item = nullptr;
        // The assignment inside the condition keeps the last item found. On a timeout that may be
        // null or a hidden item, and the warning then fails the test in cleanup().
        if (!QTest::qWaitFor([&] { return (item = harness->find(name)) && item->isVisible(); }, 3000))
            qWarning() << "no visible" << name;
        QTest::qWait(300); // the sheet's entry ends
        return item;
    }

    void key(QQuickItem *item, Qt::Key key, int times = 1) {
        // Key events go to the window, which passes them to the item with the active focus, so the
        // focus has to be set first.
        item->forceActiveFocus(Qt::TabFocusReason);
        for (int i = 0; i < times; ++i)
            QTest::keyClick(harness->window(), key);
    }

    // The start of an appearance record. The name is lower-case hex without alpha: 0xFF1677FF
    // gives "appearance seed:#1677ff".
    static QString seedOf(const QColor &colour) { return u"appearance seed:"_qs + colour.name(); }

private Q_SLOTS:
    void init() {
        harness = new QmlHarness;
        // Set before a test loads its scene, so the scene starts without animations.
        VekMotion::setAnimationsDisabled(true);
    }

    // Runs after failed tests as well. The harness goes first, so warnings from the scene's
    // teardown are collected and the resets below no longer reach a scene; the warnings are
    // checked last, so that a failure there cannot skip a reset.
    void cleanup() {
        delete harness;
        harness = nullptr;
        VekThemeController::instance()->setDark(false);
        VekThemeController::instance()->setAppearance(VekAppearance::defaults());
        VekMotion::setAnimationsDisabled(false);
        QmlHarness::verifyNoWarnings();
    }

    void paletteSwatchHandsOnThePaletteColour() {
        QVERIFY(open());
        // The default appearance has the indigo seed, so that swatch starts selected and the
        // custom one has no colour to show.
        QVERIFY(harness->find(u"vek-palette-indigo"_qs)->property("selected").toBool());
        QVERIFY(!harness->find(u"vek-palette-custom"_qs)->property("hasColor").toBool());
        harness->click(harness->find(u"vek-palette-ocean"_qs));
        // Compares the whole record: one call, with a new seed and everything else still at its
        // default.
        QCOMPARE(calls(), QStringList{seedOf(QColor::fromRgba(0xFF1677FF)) +
                                      u" bubble:none ambiance:0 vision:0 contrast:false"_qs});
        // The selection moves only because the host stored the new value and bound it back.
        QVERIFY(harness->find(u"vek-palette-ocean"_qs)->property("selected").toBool());
        QVERIFY(!harness->find(u"vek-palette-indigo"_qs)->property("selected").toBool());
    }

    // The custom swatch opens the picker at the seed; the keys move the sliders and Apply hands on the HSL
    // colour as chosen. Cancel hands on nothing.
    void customColourComesFromThePickersSliders() {
        QVERIFY(open());
        harness->click(harness->find(u"vek-palette-custom"_qs));
        QQuickItem *hue = waitFor(u"vek-picker-hue-slider"_qs);
        // The same default seed the picker opens with; the test repeats each key on this copy and
        // compares the results.
        VekPickerValues expected = VekPickerValues::startingAt(QColor::fromRgba(0xFF5658E8));
        QCOMPARE(harness->find(u"vek-picker-hue-value"_qs)->property("text").toString(),
                 vekPickerValueText(expected.hue, u"°"_qs));
        key(hue, Qt::Key_Right, 3);
        key(harness->find(u"vek-picker-saturation-slider"_qs), Qt::Key_Left, 2);
        key(harness->find(u"vek-picker-tone-slider"_qs), Qt::Key_PageUp);
        // An arrow key moves a slider by 1 and Page Up by 10, so the hue gains 3, the saturation
        // loses 2 and the tone gains 10.
        expected.hue += 3;
        expected.saturation -= 2;
        expected.tone += 10;
        QCOMPARE(harness->find(u"vek-picker-hue-value"_qs)->property("text").toString(),
                 vekPickerValueText(expected.hue, u"°"_qs));
        harness->click(harness->find(u"vek-picker-apply"_qs));
        // Exactly one call also shows that moving the sliders handed on nothing before Apply.
        QTRY_COMPARE(calls().size(), 1);
        // Only the start is compared, as the seed is the part the picker sets here.
        QVERIFY2(calls().constFirst().startsWith(seedOf(expected.color())), qPrintable(calls().constFirst()));
        QVERIFY(harness->find(u"vek-palette-custom"_qs)->property("selected").toBool());
        QVERIFY(harness->find(u"vek-palette-custom"_qs)->property("hasColor").toBool());

        harness->click(harness->find(u"vek-palette-custom"_qs));
        harness->click(waitFor(u"vek-picker-cancel"_qs));
        // Gives a late call time to arrive; without the wait the unchanged count would prove
        // little.
        QTest::qWait(100);
        QCOMPARE(calls().size(), 1);
    }

    void pickerSliderFollowsAPointerDrag() {
        QVERIFY(open());
        harness->click(harness->find(u"vek-palette-custom"_qs));
        QQuickItem *tone = waitFor(u"vek-picker-tone-slider"_qs);
        // From the left end of the track to far beyond the right: the tone stops at its maximum.
        harness->drag(tone, QPointF(12, tone->height() / 2), QPointF(tone->width() + 3, 0));
        // The pointer ends 15 pixels past the slider's right edge, and the tone shows its upper
        // limit of 85%.
        QCOMPARE(harness->find(u"vek-picker-tone-value"_qs)->property("text").toString(), u"85%"_qs);
    }

    void bubbleRowPicksClearsAndShowsTheReadableColour() {
        QVERIFY(open());
        QVERIFY(harness->find(u"vekBubbleWheel"_qs)->isVisible());
        // Without a bubble colour the row shows the wheel; once a colour is set, the clear button
        // takes its place.
        QVERIFY(!harness->find(u"vekBubbleClear"_qs)->isVisible());
        harness->click(harness->find(u"vekBubbleRow"_qs), QPointF(-100, 0));
        waitFor(u"vek-picker-apply"_qs);
        // The picker starts at the seed while there is no bubble colour.
        const VekPickerValues start = VekPickerValues::startingAt(QColor::fromRgba(0xFF5658E8));
        harness->click(harness->find(u"vek-picker-apply"_qs));
        QTRY_COMPARE(calls().size(), 1);
        // Compared with the picker's own colour rather than the seed, since going through hue,
        // saturation and tone may round it.
        QVERIFY2(calls().constFirst().contains(u"bubble:"_qs + start.color().name()),
                 qPrintable(calls().constFirst()));
        QTRY_VERIFY(harness->find(u"vekBubbleClear"_qs)->isVisible());
        QVERIFY(!harness->find(u"vekBubbleWheel"_qs)->isVisible());

        harness->click(harness->find(u"vekBubbleClear"_qs));
        // Long enough for a picker opened by mistake to appear before the checks below.
        QTest::qWait(300);
        QCOMPARE(calls().size(), 2);
        QVERIFY(calls().constLast().contains(u"bubble:none"_qs));
        // Clearing must not open the picker. It may be gone, lack its Apply button or merely be
        // hidden; any of these passes.
        QVERIFY(!harness->window()->findChild<QObject *>(u"vekColorPicker"_qs, Qt::FindChildrenRecursively) ||
                !harness->find(u"vek-picker-apply"_qs) ||
                !harness->find(u"vek-picker-apply"_qs)->isVisible());
    }

    void ambianceSliderHandsOnEachStopOnTheWay() {
        QVERIFY(open());
        QQuickItem *slider = harness->find(u"vek-ambiance-slider"_qs);
        // Starts near the left end and ends 12 pixels beyond the right one, so every stop is
        // crossed.
        harness->drag(slider, QPointF(12, slider->height() / 2), QPointF(slider->width(), 0));
        QStringList stops;
        for (const QString &call : calls())
            stops << call.section(u"ambiance:"_qs, 1).section(u' ', 0, 0);
        // From "ambiance:2 vision:0 contrast:false" the loop keeps "2". Each stop appears once,
        // although several of the drag's twelve moves fall on the same stop, and 0 is absent
        // because the slider starts there.
        QCOMPARE(stops, (QStringList{u"1"_qs, u"2"_qs, u"3"_qs}));
        key(slider, Qt::Key_Left);
        // One step back from 3, the stop where the drag ended.
        QVERIFY(calls().constLast().contains(u"ambiance:2"_qs));
        QCOMPARE(harness->find(u"vekAmbianceName"_qs)->property("text").toString(), u"Vivid"_qs);
    }

    // A screen reader's Increase and Decrease actions step the sliders as the arrow keys do.
    void assistiveActionsStepTheSliders() {
        QVERIFY(open());
        const auto act = [](QQuickItem *item, const QString &action) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
            QVERIFY(accessible && accessible->actionInterface());
            accessible->actionInterface()->doAction(action);
        };
        QQuickItem *ambiance = harness->find(u"vek-ambiance-slider"_qs);
        act(ambiance, QAccessibleActionInterface::increaseAction());
        QCOMPARE(calls().size(), 1);
        QVERIFY2(calls().constLast().contains(u"ambiance:1"_qs), qPrintable(calls().constLast()));
        act(ambiance, QAccessibleActionInterface::decreaseAction());
        QCOMPARE(calls().size(), 2);
        QVERIFY2(calls().constLast().contains(u"ambiance:0"_qs), qPrintable(calls().constLast()));
        // Already at the lowest stop, so this decrease must hand on nothing and the count stays at
        // 2.
        act(ambiance, QAccessibleActionInterface::decreaseAction());
        QCOMPARE(calls().size(), 2);

        harness->click(harness->find(u"vek-palette-custom"_qs));
        QQuickItem *hue = waitFor(u"vek-picker-hue-slider"_qs);
        VekPickerValues expected = VekPickerValues::startingAt(QColor::fromRgba(0xFF5658E8));
        act(hue, QAccessibleActionInterface::increaseAction());
        act(hue, QAccessibleActionInterface::increaseAction());
        // Two increases make two degrees. Apply is not pressed, so only the picker's label is
        // checked.
        expected.hue += 2;
        QCOMPARE(harness->find(u"vek-picker-hue-value"_qs)->property("text").toString(),
                 vekPickerValueText(expected.hue, u"°"_qs));
    }

    // Swatches, cards and the bubble row take the focus by Tab and act on Space and Enter; Esc closes the
    // picker without a colour.
    void keyboardReachesEveryChoice() {
        QVERIFY(open());
        QQuickItem *green = harness->find(u"vek-palette-green"_qs);
        // Space picks green, then Tab alone has to reach the next swatch, ocean, where Return
        // picks it.
        key(green, Qt::Key_Space);
        QTest::keyClick(harness->window(), Qt::Key_Tab);
        QVERIFY(harness->find(u"vek-palette-ocean"_qs)->hasActiveFocus());
        QTest::keyClick(harness->window(), Qt::Key_Return);
        // Qt::Key_Enter is the keypad's key, Qt::Key_Return the main one; between them the
        // swatches and cards see both.
        key(harness->find(u"vek-mode-light"_qs), Qt::Key_Enter);
        QCOMPARE(calls().size(), 3);
        QVERIFY(calls().at(0).startsWith(seedOf(QColor::fromRgba(0xFF07C160))));
        QVERIFY(calls().at(1).startsWith(seedOf(QColor::fromRgba(0xFF1677FF))));
        QCOMPARE(calls().at(2), u"mode:1"_qs);

        key(harness->find(u"vekBubbleRow"_qs), Qt::Key_Space);
        QQuickItem *hue = waitFor(u"vek-picker-hue-slider"_qs);
        // Moves the hue first, so that Esc has a changed colour to drop.
        key(hue, Qt::Key_Right, 5);
        QTest::keyClick(harness->window(), Qt::Key_Escape);
        QTRY_VERIFY(!hue->isVisible());
        // Still the three calls from above: neither the slider nor Esc handed on a colour.
        QCOMPARE(calls().size(), 3);
    }

    void rowsAndCardsCallTheirCallbacks() {
        QVERIFY(open());
        harness->click(harness->find(u"vek-mode-dark"_qs));
        harness->click(harness->find(u"vek-appearance-bold-text"_qs));
        harness->click(harness->find(u"vek-appearance-reduce-motion"_qs));
        harness->click(harness->find(u"vek-appearance-high-contrast"_qs));
        harness->click(harness->find(u"vek-appearance-color-vision"_qs));
        // The colour vision row opens a sheet; its choice 1 becomes "vision:1" in the last record.
        harness->click(waitFor(u"vekSheetChoice1"_qs));
        QTRY_COMPARE(calls().size(), 5);
        QCOMPARE(calls().mid(0, 3), (QStringList{u"mode:2"_qs, u"bold:true"_qs, u"motion:true"_qs}));
        // The fourth call carries the new contrast, and the fifth still has it because the host
        // stored the fourth value.
        QVERIFY(calls().at(3).endsWith(u"vision:0 contrast:true"_qs));
        QVERIFY(calls().at(4).endsWith(u"vision:1 contrast:true"_qs));
        QVERIFY(harness->find(u"vek-mode-dark"_qs)->property("selected").toBool());
    }

    // Loads a scene of its own without callbacks or a stored appearance, as only the layout
    // matters here.
    void extraRowsFollowTheAccessibilityRows() {
        QVERIFY(harness->load(uR"(
            VekPage {
                anchors.fill: parent
                title: "Appearance"
                VekAppearanceSection {
                    labels: VekAppearanceRules.labels("en")
                    extraRows: [VekNavRow { objectName: "extra"; icon: "?"; title: "More" }]
                }
            })"_qs,
                              QSize(560, 1900)));
        QQuickItem *extra = harness->find(u"extra"_qs);
        QQuickItem *last = harness->find(u"vek-appearance-pure-black"_qs);
        QVERIFY(extra && extra->isVisible());
        // The same parent means that the extra row joins the accessibility rows' own container.
        QCOMPARE(extra->parentItem(), last->parentItem());
        // Compares the extra row's top with the pure black row's bottom, both in scene
        // coordinates.
        QVERIFY(extra->mapToScene(QPointF(0, 0)).y() >= last->mapToScene(QPointF(0, last->height())).y());
    }

    // Every row runs the test below once, with its own init() and cleanup(). An empty value means
    // that the font size row shows no word.
    void fontSizeRowShowsTheStandardWordOnlyAtStepOne_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("value");
        QTest::newRow("standard") << 1 << u"Standard"_qs;
        QTest::newRow("smallest") << 0 << QString();
        QTest::newRow("larger") << 3 << QString();
    }

    void fontSizeRowShowsTheStandardWordOnlyAtStepOne() {
        QFETCH(int, step);
        QFETCH(QString, value);
        QVERIFY(open(step));
        QCOMPARE(harness->find(u"vek-appearance-font-size"_qs)->property("value").toString(), value);
    }

    // A tap reports the nearest step, even the current one; a drag only steps that differ; keys step by one.
    void fontSizeSheetReportsEveryStepAtOnce() {
        QVERIFY(open());
        harness->click(harness->find(u"vek-appearance-font-size"_qs));
        QQuickItem *track = waitFor(u"vekFontStepsTrack"_qs);
        // The first and last ticks lie 14 pixels inside the track, and seven gaps separate the
        // eight steps 0 to 7. A track 378 pixels wide has a gap of 50.
        const double gap = (track->width() - 28) / 7;
        const double y = track->height() / 2;
        harness->click(track, QPointF(-track->width() / 2, 0)); // left of the first tick
        harness->click(track, QPointF(-track->width() / 2, 0)); // the same step again
        QCOMPARE(calls(), (QStringList{u"step:0"_qs, u"step:0"_qs}));
        // Cleared so that the next comparison sees the drag's calls alone.
        harness->probe().entries.clear();
        // Starts on the tick of step 0, the current step, which is not reported again. The drag
        // ends 2.2 gaps on, nearest to step 2, and passes step 1 on the way.
        harness->drag(track, QPointF(14, y), QPointF(gap * 2.2, 0));
        QCOMPARE(calls(), (QStringList{u"step:1"_qs, u"step:2"_qs}));
        harness->probe().entries.clear();
        // Within one step's half-interval nothing is reported.
        harness->drag(track, QPointF(14 + gap * 2, y), QPointF(gap * 0.3, 0));
        // The drag went 0.3 of a gap from step 2, less than the half at which step 3 becomes the
        // nearest.
        QCOMPARE(calls(), QStringList());
        key(track, Qt::Key_Right, 2);
        QCOMPARE(calls(), (QStringList{u"step:3"_qs, u"step:4"_qs}));
        // The track follows the keys too: two presses from step 2 leave it at 4.
        QCOMPARE(track->property("step").toInt(), 4);
    }
};

int main(int argc, char **argv) {
    // Has to come before the application object, which reads the platform from the environment
    // when it is made.
    prepareQmlTesting();
    QGuiApplication app(argc, argv);
    TestVekAppearanceSection test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_vek_appearance_section.moc"
