/*
 * Drives the Vek QML controls in a real window with synthetic mouse and key events and checks what
 * a user or caller would notice. A test loads a QML snippet into the harness, acts on items it
 * finds by objectName, and then compares item properties or the ordered list of strings that the
 * snippet and the haptics wrote to `probe`. The object names, and sometimes the order of child
 * items, are therefore a contract between the controls and these tests. The animation switch and
 * the theme controller are shared by the whole process, so init() and cleanup() bring them back to
 * a known state around the tests. Fixed waits serve either to let a transition end or to give an
 * unwanted second event time to show up.
 */
#include "qml_harness.h"
#include "vekton_ui/core/motion/motion.h"
#include "vekton_ui/quick/surface_items.h"
#include "vekton_ui/quick/theme_controller.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlContext>
#include <QQmlExpression>
#include <QRegularExpression>
#include <QTest>
#include <QVariantAnimation>
#include <memory>

namespace {

// The inert buttons differ in the reason why they do nothing: `loading` has an action that would
// leave a "pressed" entry if a tap got through, `noAction` leaves `press` unset and
// `undefinedAction` sets it to undefined. `plain` records a word of its own, so that two clicks in
// one test can be told apart.
const QString buttonScene = uR"(
    Column {
        width: parent.width
        VekButton { objectName: "enabled"; label: "Send"; press: function() { probe.record("pressed") } }
        VekButton { objectName: "loading"; label: "Send"; loading: true; press: function() { probe.record("pressed") } }
        VekButton { objectName: "noAction"; label: "Send" }
        VekButton { objectName: "undefinedAction"; label: "Send"; press: undefined }
        VekButton { objectName: "plain"; label: "Plain"; variant: VekButtonVariant.Plain; press: function() { probe.record("plain") } }
    }
)"_qs;

// Opens its overlays over a host view that leave() destroys.
const QString overlayScene = uR"(
    Item {
        id: page
        objectName: "page"
        anchors.fill: parent
        function report(value, answered) { probe.record(answered ? "answered:" + value : "dismissed") }
        function dialog() {
            VekOverlays.showDialog(host, { title: "Delete?", message: "It cannot be undone.",
                actions: [{ label: "Keep", value: "keep" }, { label: "Delete", value: "delete", tone: VekDialogTone.Danger }] }, report)
        }
        function sheet() {
            VekOverlays.showActionSheet(host, { title: "Sort", cancelLabel: "Cancel",
                actions: [{ label: "Name", value: 1 }, { label: "Date", value: 2, selected: true }] }, report)
        }
        function leave() { host.destroy() }
        Item { id: host; anchors.fill: parent }
    }
)"_qs;

} // namespace

// Qt Test runs the private slots one after the other. A slot whose name ends in _data fills a
// table for the slot named without that ending, which then runs once per row, with init() and
// cleanup() around each row. The class is declared in a .cpp file, so the generated .moc has to be
// included at the bottom.
class TestVekComponents : public QObject {
    Q_OBJECT

private:
    // Owned by this class through a raw pointer: init() creates it, cleanup() deletes it, and a
    // test that swaps it must leave a live harness here for cleanup().
    QmlHarness *harness = nullptr;

    // Loads a page whose open() runs the given code, and opens it; `page`, `report` and `probe` are in
    // scope there.
    bool openOnPage(const QString &code, const QString &members = {}, QSize size = QSize(480, 640)) {
        // %1 takes the body of open() and %2 further members of the page. Both are filled by a
        // single arg(code, members) call, which replaces them in one pass, so a percent sign
        // within `code` is not taken for a placeholder again.
        const QString scene = uR"(
            Item {
                id: page
                objectName: "page"
                anchors.fill: parent
                function report(value, answered) { probe.record(answered ? "done:" + value : "dismissed") }
                function open() { %1 }
                %2
            })"_qs;
        // The order matters: the page exists only after load() has succeeded, and && keeps find()
        // from being asked before that. invokeMethod() adds its own false when the page has no
        // open() to call.
        return harness->load(scene.arg(code, members), size) &&
               QMetaObject::invokeMethod(harness->find(u"page"_qs), "open");
    }

    // The keys go to the window and from there to the item with the active focus, so the caller
    // must have put the focus in place first. One char becomes one key click, which suits plain
    // ASCII text.
    void type(const char *text) {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(harness->window(), *c);
    }

    // Reads what plain property() calls can't reach from C++, such as singletons, attached
    // properties like `EnterKey.type` and nested values like `fontInfo.pixelSize`. It can also
    // call a function of the scope object, as `settle()` in the refresh test.
    QVariant evaluate(const QString &expression, QObject *scope = nullptr) {
        if (!scope)
            scope = harness->window();
        // The expression runs in the QML context of the scope object, so names and ids visible
        // there work without a prefix, and the properties of the scope object itself as well.
        QQmlExpression e(qmlContext(scope), scope, expression);
        const QVariant value = e.evaluate();
        // A failed expression yields an invalid QVariant, which would turn into a default colour
        // or 0 in the caller's comparison. The message gives the real reason.
        if (e.hasError())
            qWarning() << e.error();
        return value;
    }

private Q_SLOTS:
    // A new harness also means a new probe, which is why tests can compare the complete list of
    // entries without clearing it first.
    void init() {
        harness = new QmlHarness;
        // Set explicitly, since the flag is process-wide. Tests about reduced motion switch it on
        // themselves, after this has run.
        VekMotion::setAnimationsDisabled(false);
    }

    // Runs after failed tests too, so nothing here may rely on how far the test got.
    void cleanup() {
        // The window goes before the theme is reset, so the reset does not have to repaint or
        // animate a scene that is about to vanish.
        delete harness;
        harness = nullptr;
        // Back to the default theme at once, for the next test.
        VekMotion::setAnimationsDisabled(true);
        // The controller is one instance for the whole process. A dark or rich theme left behind
        // would change the colours that the next test compares. Animations are off around both
        // setters so that neither change is still moving when the next test starts.
        VekThemeController::instance()->setDark(false);
        VekThemeController::instance()->setAppearance(VekAppearance::defaults());
        VekMotion::setAnimationsDisabled(false);
        // Called on the class because the harness is already deleted at this point. A test that
        // provokes a warning on purpose has to take it out itself before it returns.
        QmlHarness::verifyNoWarnings();
    }

    // A test may make its next harness before the last one goes: warnings are still collected once, and
    // the newest harness hears the haptics.
    void overlappingHarnessesKeepCollecting() {
        // From here until the delete two harnesses are alive, which is the situation under test.
        auto next = std::make_unique<QmlHarness>();
        delete harness;
        // release() hands the ownership over to the member, so that cleanup() deletes the new
        // harness and the unique_ptr does not.
        harness = next.release();
        // Sent after the older harness is gone. If its destructor ended the collecting, the list
        // below would be empty, and if both harnesses had collected, the text would be in it
        // twice.
        qWarning("after the swap");
        // Taking the warning out matters as much as comparing it, since cleanup() ends with a
        // check that none is left.
        QCOMPARE(QmlHarness::takeWarnings(), QStringList{u"after the swap"_qs});
        QVERIFY(harness->load(buttonScene));
        harness->click(harness->find(u"enabled"_qs));
        // The haptic lands in the probe of the new harness, ahead of the action and only once.
        QCOMPARE(harness->probe().entries, (QStringList{u"haptic:tap"_qs, u"pressed"_qs}));
    }

    // Haptics and actions go into the same list in the order they happen, so comparing the
    // complete list checks the order and not just that both occurred. The plain variant has to
    // keep the same order as the default one.
    void buttonGivesTheHapticBeforeItsAction() {
        QVERIFY(harness->load(buttonScene));
        harness->click(harness->find(u"enabled"_qs));
        harness->click(harness->find(u"plain"_qs));
        QCOMPARE(harness->probe().entries,
                 (QStringList{u"haptic:tap"_qs, u"pressed"_qs, u"haptic:tap"_qs, u"plain"_qs}));
    }

    void releasedOutsideSpringsBackWithoutTheAction() {
        QVERIFY(harness->load(buttonScene));
        QQuickItem *button = harness->find(u"enabled"_qs);
        harness->press(button);
        // The press state is read from the first child item of the button, not from the button
        // itself. Several tests here rely on that layout, so a new item placed before it in the
        // control would break them.
        QVERIFY(button->childItems().first()->property("pressed").toBool());
        // Measured from the button's own height: 200 pixels below its lower edge, whatever that
        // height is. For a button 52 high the point is at y = 252 in its coordinates.
        const QPoint outside =
            button->mapToScene(QPointF(button->width() / 2, button->height() + 200)).toPoint();
        // The move comes before the release, so the button gets to see the pointer leave while the
        // mouse button is still held.
        QTest::mouseMove(harness->window(), outside);
        QTest::mouseRelease(harness->window(), Qt::LeftButton, Qt::NoModifier, outside);
        QVERIFY(!button->childItems().first()->property("pressed").toBool());
        // No haptic either: it belongs to a completed tap and not to the press.
        QCOMPARE(harness->probe().entries, QStringList());
    }

    void cardIsTappableOnlyWithATapFunction() {
        QVERIFY(harness->load(uR"(
            Column {
                width: parent.width
                VekCard { objectName: "still"; implicitHeight: 60 }
                VekCard { objectName: "tappable"; implicitHeight: 60; tap: function() { probe.record("card") } }
            })"_qs));
        QQuickItem *still = harness->find(u"still"_qs);
        // A press held down without a release is what makes the feedback visible to the test. A
        // whole click would be over before `pressed` could be read.
        harness->press(still);
        QVERIFY(!still->childItems().first()->property("pressed").toBool());
        // The mouse button is let go before the next item is pressed, since both presses use the
        // same window and the same pointer.
        harness->release(still);
        QQuickItem *tappable = harness->find(u"tappable"_qs);
        harness->press(tappable);
        QVERIFY(tappable->childItems().first()->property("pressed").toBool());
        harness->release(tappable);
        // A card gives no haptic.
        QCOMPARE(harness->probe().entries, QStringList{u"card"_qs});
    }

    void disabledAndLoadingButtonsIgnoreTaps_data() {
        // The value is the objectName of a button in buttonScene.
        QTest::addColumn<QString>("button");
        QTest::newRow("loading") << u"loading"_qs;
        QTest::newRow("without action") << u"noAction"_qs;
        // What a caller hands on from an object without that member.
        QTest::newRow("undefined action") << u"undefinedAction"_qs;
    }

    void disabledAndLoadingButtonsIgnoreTaps() {
        QFETCH(QString, button);
        QVERIFY(harness->load(buttonScene));
        QQuickItem *item = harness->find(button);
        harness->press(item);
        // No press feedback either.
        QCOMPARE(item->childItems().first()->property("pressed").toBool(), false);
        // Ends the first tap, whose press was checked for feedback. The click that follows is a
        // second, complete tap, so two attempts in all must leave the probe empty.
        harness->release(item);
        harness->click(item);
        QCOMPARE(harness->probe().entries, QStringList());
        // A button that takes no taps must also look like it: the `foreground` entry of its `look`
        // map has to be the textTertiary token. The token is read through QML, the same way the
        // controls get it.
        QCOMPARE(item->property("look").toMap().value(u"foreground"_qs).value<QColor>(),
                 evaluate(u"Vek.tokens.textTertiary"_qs).value<QColor>());
    }

    void switchRowReportsTheNegationOnce_data() {
        QTest::addColumn<QString>("target");
        // Both rows must give the same outcome, because the switch lies within the tappable row
        // and a tap on either means the same to the caller.
        QTest::newRow("tap on the row") << u"vekSwitchRowTile"_qs;
        QTest::newRow("tap on the switch") << u"vekSwitchRowSwitch"_qs;
    }

    void switchRowReportsTheNegationOnce() {
        QFETCH(QString, target);
        QVERIFY(harness->load(uR"(
            VekGroup {
                width: parent.width
                VekSwitchRow { objectName: "row"; icon: "\u2605"; title: "Keep in tray"; value: true
                               change: function(v) { probe.record("changed:" + v) } }
            })"_qs));
        QQuickItem *item = harness->find(target);
        QVERIFY(item);
        // A tap in the middle is moved left by a quarter of the width for the row, for instance by
        // 120 pixels in a row 480 wide, which keeps it off the switch. The switch itself is hit in
        // its middle.
        harness->click(item, target.endsWith(u"Tile"_qs) ? QPointF(-item->width() / 4, 0) : QPointF());
        // The value is true, so the report is its negation, false. Were both the switch and the
        // row around it to handle the tap, there would be two haptics and two reports here.
        QCOMPARE(harness->probe().entries, (QStringList{u"haptic:tap"_qs, u"changed:false"_qs}));
        // The caller decides: the row still shows its own value.
        QCOMPARE(harness->find(u"vekSwitchRowSwitch"_qs)->property("checked").toBool(), true);
    }

    void promptKeepsTextAndErrorWhenValidationRefuses() {
        // `validate` gets an array with one string per field. A non-empty result refuses and
        // becomes the error text, an empty one accepts. The initial "ab" has length 2 and is
        // refused by the check for less than 3, while "abc" later passes.
        QVERIFY(harness->load(uR"(
            Item {
                id: page
                objectName: "page"
                anchors.fill: parent
                function open() {
                    VekOverlays.showPrompt(page, {
                        title: "Rename", confirmLabel: "OK", cancelLabel: "Cancel",
                        fields: [{ label: "Name", initial: "ab" }],
                        validate: function(texts) { return texts[0].length < 3 ? "Too short" : "" }
                    }, function(value, answered) { probe.record(answered ? "done:" + value.join("|") : "dismissed") })
                }
            })"_qs));
        QMetaObject::invokeMethod(harness->find(u"page"_qs), "open");
        // The overlay's items come into being some time after the call, so find() may give null at
        // first. The left side of && keeps isVisible() from being called on null while the macro
        // tries again.
        QTRY_VERIFY(harness->find(u"vekDialogAction1"_qs) &&
                    harness->find(u"vekDialogAction1"_qs)->isVisible());
        QQuickItem *input = harness->find(u"vekPromptInput0"_qs);
        QCOMPARE(input->property("text").toString(), u"ab"_qs);

        harness->click(harness->find(u"vekDialogAction1"_qs));
        QQuickItem *error = harness->find(u"vekPromptError"_qs);
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(), u"Too short"_qs);
        QCOMPARE(input->property("text").toString(), u"ab"_qs);
        // The haptic alone: the tap was felt, but the completion function has not run, because the
        // refused prompt is still open.
        QCOMPARE(harness->probe().entries, QStringList{u"haptic:tap"_qs});

        // Correcting the text and confirming again in the same prompt shows that a refusal does
        // not use it up.
        input->setProperty("text", u"abc"_qs);
        harness->click(harness->find(u"vekDialogAction1"_qs));
        QTRY_COMPARE(harness->probe().entries.last(), u"done:abc"_qs);
        // The line above would be content with a last entry that had been written twice, so the
        // count is checked separately.
        QCOMPARE(harness->probe().entries.count(u"done:abc"_qs), 1);
    }

    void overlaysCompleteWithTheAnswerOrWithNothing_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("target");
        // Used only in rows whose target is empty. (10, 10) is near the corner of the window and
        // so on the barrier, outside the dialog in the middle and the sheet at the bottom.
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dialog action")
            << u"dialog"_qs << u"vekDialogAction0"_qs << QPointF() << u"answered:keep"_qs;
        QTest::newRow("dialog barrier") << u"dialog"_qs << QString() << QPointF(10, 10) << u"dismissed"_qs;
        // The index in the object name counts from 0 and is not the value: choice 1 is "Date",
        // whose value is 2, hence "answered:2".
        QTest::newRow("sheet choice")
            << u"sheet"_qs << u"vekSheetChoice1"_qs << QPointF() << u"answered:2"_qs;
        QTest::newRow("sheet cancel") << u"sheet"_qs << u"vekSheetCancel"_qs << QPointF() << u"dismissed"_qs;
        QTest::newRow("sheet barrier") << u"sheet"_qs << QString() << QPointF(10, 10) << u"dismissed"_qs;
    }

    void overlaysCompleteWithTheAnswerOrWithNothing() {
        QFETCH(QString, opener);
        QFETCH(QString, target);
        QFETCH(QPointF, at);
        QFETCH(QString, expected);
        QVERIFY(harness->load(overlayScene));
        // The column holds the name of a function of the page in overlayScene. The temporary byte
        // array from toUtf8() lives until the end of this statement, long enough for the call.
        QMetaObject::invokeMethod(harness->find(u"page"_qs), opener.toUtf8().constData());
        // The item that proves the overlay is there depends on its kind and not on the target,
        // since barrier rows have no target item.
        const QString ready = opener == u"dialog"_qs ? u"vekDialogAction0"_qs : u"vekSheetCancel"_qs;
        QTRY_VERIFY(harness->find(ready) && harness->find(ready)->isVisible());
        QTest::qWait(300); // let the opening transition end
        if (target.isEmpty())
            QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, at.toPoint());
        else
            harness->click(harness->find(target));
        QTRY_VERIFY(harness->probe().entries.contains(expected));
        // The expected entry has arrived by now. The short wait leaves room for a second, unwanted
        // completion, such as a dismissal that follows the answer when the overlay closes.
        QTest::qWait(50);
        // Counts answers and dismissals together, leaving haptic entries aside. An answer plus a
        // dismissal would give 2 and fail.
        QCOMPARE(harness->probe().entries.filter(u"answered"_qs).size() +
                     harness->probe().entries.filter(u"dismissed"_qs).size(),
                 1);
    }

    void overlayWhoseHostGoesAwayCompletesWithNothing_data() {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("ready");
        QTest::newRow("dialog") << u"dialog"_qs << u"vekDialogAction0"_qs;
        QTest::newRow("action sheet") << u"sheet"_qs << u"vekSheetCancel"_qs;
    }

    // A caller waiting on the answer must hear of it when the view that opened the overlay is destroyed.
    void overlayWhoseHostGoesAwayCompletesWithNothing() {
        QFETCH(QString, opener);
        QFETCH(QString, ready);
        QVERIFY(harness->load(overlayScene));
        QQuickItem *page = harness->find(u"page"_qs);
        QMetaObject::invokeMethod(page, opener.toUtf8().constData());
        QTRY_VERIFY(harness->find(ready) && harness->find(ready)->isVisible());
        // leave() destroys the host item on which the overlay was opened. The page and its
        // report() stay alive, so the completion still has somewhere to go. QML's destroy() takes
        // effect later, not within the call, which is why the next line waits.
        QMetaObject::invokeMethod(page, "leave");
        // The complete list is compared: nothing was tapped, so there is no haptic beside the
        // dismissal.
        QTRY_COMPARE(harness->probe().entries, QStringList{u"dismissed"_qs});
        QTest::qWait(50);
        // Compared again after a moment, so that closing the overlay can't add a second dismissal
        // for the same host.
        QCOMPARE(harness->probe().entries, QStringList{u"dismissed"_qs});
    }

    void actionSheetMarksOnlyTheSelectedChoice() {
        QVERIFY(harness->load(uR"(
            Item {
                id: page
                objectName: "page"
                anchors.fill: parent
                function open() {
                    VekOverlays.showActionSheet(page, { title: "Sort", cancelLabel: "Cancel",
                        actions: [{ label: "Name", value: 1 }, { label: "Date", value: 2, selected: true }] }, null)
                }
            })"_qs));
        QMetaObject::invokeMethod(harness->find(u"page"_qs), "open");
        QTRY_VERIFY(harness->find(u"vekSheetCancel"_qs));
        const auto checks = harness->findAll(u"vekSheetCheck"_qs);
        // The check item exists in both choices and is merely hidden in the one that is not
        // selected. Finding two and then counting the visible ones tells a hidden mark from one
        // that is missing.
        QCOMPARE(checks.size(), 2);
        QCOMPARE(std::count_if(checks.begin(), checks.end(), [](QQuickItem *c) { return c->isVisible(); }),
                 1);
    }

    void oneToastAtATime() {
        QVERIFY(harness->load(uR"(Item { objectName: "page"; anchors.fill: parent })"_qs));
        QQuickItem *page = harness->find(u"page"_qs);
        // Evaluating the bare name of the singleton gives the object itself, so its properties and
        // methods can be used from C++.
        QObject *slot = evaluate(u"VekToast"_qs).value<QObject *>();
        QVERIFY(slot);
        // The lifetime is set before each show(). The first toast gets 100 ms and the second ten
        // minutes, so if the second disappears during the test it can only be the first one's
        // timer that took it.
        slot->setProperty("lifetime", 100);
        // The types in Q_ARG must match the parameters of show(), because invokeMethod() looks the
        // method up by its signature.
        QMetaObject::invokeMethod(slot, "show", Q_ARG(QQuickItem *, page), Q_ARG(QString, u"first"_qs));
        slot->setProperty("lifetime", 600000);
        QMetaObject::invokeMethod(slot, "show", Q_ARG(QQuickItem *, page), Q_ARG(QString, u"second"_qs));
        // Checked without waiting: the first toast has to be gone as soon as the second is shown,
        // not after a fade.
        QCOMPARE(harness->findAll(u"vekToast"_qs).size(), 1);
        // Well past the first toast's own lifetime: its timer must not take the second away.
        QTest::qWait(400);
        // 400 ms is four times the first lifetime of 100 ms. `current` must still hold the second
        // toast then.
        auto *current = slot->property("current").value<QQuickItem *>();
        QVERIFY(current);
        QCOMPARE(current->property("message").toString(), u"second"_qs);
        // Taps pass through a toast.
        QVERIFY(!current->isEnabled());

        QMetaObject::invokeMethod(slot, "hide");
        // hide() has to clear `current` at once, as there is no wait between the call and this
        // check.
        QVERIFY(!slot->property("current").value<QQuickItem *>());
        QMetaObject::invokeMethod(slot, "hide"); // nothing on screen: nothing happens
        // The counterpart to the first half: left alone, a toast does go when its own lifetime, 50
        // ms here, has passed.
        slot->setProperty("lifetime", 50);
        QMetaObject::invokeMethod(slot, "show", Q_ARG(QQuickItem *, page), Q_ARG(QString, u"third"_qs));
        QTRY_VERIFY(!slot->property("current").value<QQuickItem *>());
        // The test changed the slot in place, so the 50 ms are not left behind for whoever shows
        // the next toast.
        slot->setProperty("lifetime", 2000);
    }

    void groupDrawsDividersBetweenRows() {
        QVERIFY(harness->load(uR"(
            VekGroup {
                objectName: "group"
                width: parent.width
                VekNavRow { icon: "A"; title: "First"; tap: function() {} }
                Item { width: 10; height: 40 }
                VekSpacer {}
                VekSwitchRow { icon: "B"; title: "Second"; value: false }
                Item { property bool vekPaddingWrapper: true; width: parent.width; height: 56
                       VekNavRow { title: "Third" } }
                VekListTile { title: "Plain tile" }
                VekSelectRow { icon: "C"; title: "Choice"; value: 1; options: [{ value: 1, label: "One" }] }
            })"_qs));
        const QVariantList dividers = harness->find(u"group"_qs)->property("dividers").toList();
        // One number per child, in order, where -1 means no divider above it. The first row has
        // none, nor has the spacer or the row right after it. The bare Item gets 16, the kit's
        // rows 72, and that holds for the row inside a vekPaddingWrapper, the plain tile and the
        // select row too.
        QCOMPARE(dividers, (QVariantList{-1.0, 16.0, -1.0, -1.0, 72.0, 72.0, 72.0}));
    }

    // A Repeater's rows start without a divider, also in a group that is hidden while they arrive.
    void groupRowsFromARepeaterStartWithoutADivider() {
        // The Repeater creates its delegates while the group is invisible, so the rows can't count
        // as visible when they arrive. The group has to work its dividers out again once it is
        // shown.
        QVERIFY(harness->load(uR"(
            VekGroup {
                objectName: "group"
                width: parent.width
                visible: false
                Repeater {
                    model: 4
                    delegate: VekNavRow { required property int index; icon: "A"; title: "Row " + index }
                }
            })"_qs));
        harness->find(u"group"_qs)->setVisible(true);
        // Three dividers are drawn, one between each two rows: none above the top row.
        const auto drawn = [&] { return harness->visibleTops(u"vekGroupDivider"_qs); };
        QTRY_COMPARE(drawn().size(), 3);
        // Four rows need three dividers. A top at 0 would be a line above the first row, and the
        // next check rules out two lines at the same place.
        QVERIFY(drawn().first() > 0);
        QVERIFY(drawn().at(0) < drawn().at(1) && drawn().at(1) < drawn().at(2));
    }

    void listItemBringsACardOnlyOutsideCards() {
        QVERIFY(harness->load(uR"(
            Column {
                width: parent.width
                VekListItem { objectName: "alone"; VekListTile { title: "Alone" } }
                VekGroup { VekListItem { objectName: "grouped"; VekListTile { title: "In a group" } } }
                VekCard { VekListItem { objectName: "carded"; VekListTile { title: "In a card" } } }
            })"_qs));
        // `bare` tells whether the item leaves out a card of its own. It is false when the item
        // stands alone and true inside a VekGroup or VekCard, where a second card would sit within
        // the first.
        QCOMPARE(harness->find(u"alone"_qs)->property("bare").toBool(), false);
        QCOMPARE(harness->find(u"grouped"_qs)->property("bare").toBool(), true);
        QCOMPARE(harness->find(u"carded"_qs)->property("bare").toBool(), true);
    }

    void aHiddenRowOfAGroupTakesNoDivider() {
        QVERIFY(harness->load(uR"(
            VekGroup {
                objectName: "group"
                width: parent.width
                VekNavRow { icon: "A"; title: "First"; tap: function() {} }
                VekNavRow { objectName: "hidden"; visible: false; icon: "B"; title: "Second" }
                VekNavRow { icon: "C"; title: "Third" }
            })"_qs));
        QQuickItem *group = harness->find(u"group"_qs);
        // The hidden row has no entry at all, not even a -1, so the list has two numbers for three
        // declared rows.
        QCOMPARE(group->property("dividers").toList(), (QVariantList{-1.0, 72.0}));
        harness->find(u"hidden"_qs)->setVisible(true);
        // The list is read right after the change, so it has to follow the visibility of a row
        // without waiting for a layout pass. "Third" keeps its 72 and the row that came back
        // brings its own.
        QCOMPARE(group->property("dividers").toList(), (QVariantList{-1.0, 72.0, 72.0}));
    }

    void navRowWithoutActionIgnoresTapsAndHidesChevron() {
        QVERIFY(harness->load(uR"(
            VekGroup {
                width: parent.width
                VekNavRow { objectName: "row"; icon: "A"; title: "Language"; value: "English" }
            })"_qs));
        // The value "English" is still shown, but with no `tap` function the row is information
        // and not a control.
        harness->click(harness->find(u"vekNavRowTile"_qs));
        QCOMPARE(harness->probe().entries, QStringList());
        // The chevron item is there but hidden, which lets the test ask it for its visibility.
        QVERIFY(!harness->find(u"vekNavRowChevron"_qs)->isVisible());
    }

    void pillBarWithoutSelectIgnoresTaps() {
        QVERIFY(harness->load(uR"(
            Column {
                width: parent.width
                VekPillBar { objectName: "off"; options: [{ label: "All", value: 0 }, { label: "Photos", value: 1 }]; selected: [0] }
                VekPillBar { objectName: "on"; options: [{ label: "All", value: 0 }, { label: "Photos", value: 1 }]; selected: [0]
                             select: function(v) { probe.record("pill:" + v) } }
            })"_qs));
        const auto pills = harness->findAll(u"vekPill0"_qs);
        // Both bars name their first pill vekPill0, so the search finds one in each. Both are
        // tapped below, and just the bar that has a `select` function may report.
        QCOMPARE(pills.size(), 2);
        for (QQuickItem *pill : pills)
            harness->click(pill);
        // Tapping the selected pill still reports it, without a haptic.
        QCOMPARE(harness->probe().entries, QStringList{u"pill:0"_qs});
    }

    void scaffoldSwitchesAtSevenHundredTwentyAndKeepsTabState() {
        // 719 is the last width that gives the compact layout here, and 720 further down gives the
        // rail. Only selectDestination is recorded, and selectedIndex stays at 7 throughout
        // because the function does not change it.
        QVERIFY(harness->load(uR"(
            VekAdaptiveScaffold {
                objectName: "scaffold"
                anchors.fill: parent
                destinations: [{ icon: "\u2191", label: "Send" }, { icon: "\u2193", label: "Receive" }]
                selectedIndex: 7
                selectDestination: function(i) { probe.record("tab:" + i) }
                VekTextInput { objectName: "input"; width: 300; label: "Note" }
            })"_qs,
                              QSize(719, 800)));
        QQuickItem *scaffold = harness->find(u"scaffold"_qs);
        QVERIFY(scaffold->property("compact").toBool());
        // Beyond the last destination: the last one is shown selected.
        QCOMPARE(scaffold->property("position").toInt(), 1);
        harness->find(u"input"_qs)->setProperty("text", u"typed"_qs);
        // The pointer is kept to compare identity later. An input that was built anew with the
        // same text would pass a check of the text alone if the text were stored elsewhere.
        QQuickItem *input = harness->find(u"input"_qs);

        harness->click(harness->find(u"vekTab1"_qs));
        // Tab 1 is already the one shown as selected, and the tap is still reported with its
        // haptic. A selected pill, in the test above, reports without one.
        QCOMPARE(harness->probe().entries, (QStringList{u"haptic:tap"_qs, u"tab:1"_qs}));

        harness->window()->resize(720, 800);
        QTRY_VERIFY(!scaffold->property("compact").toBool());
        QVERIFY(harness->find(u"vekRail"_qs)->isVisible());
        // The same object as before the switch: the layout moves around the body and does not load
        // it again, so typed text and other state survive.
        QCOMPARE(harness->find(u"input"_qs), input);
        QCOMPARE(input->property("text").toString(), u"typed"_qs);
        // Narrower than 720, yet the rail is expected to stay at this size. A width below the
        // limit is thus not enough by itself to ask for the tab bar.
        harness->window()->resize(600, 480);
        QTRY_VERIFY(!scaffold->property("compact").toBool());
    }

    // The rail (wide) and the tab bar (narrow) from the keyboard: each destination is a stop of the Tab order
    // with the kit's focus ring and its accessible name and role; the arrows along it move between them,
    // going round; Enter and Space choose after the tap haptic.
    void destinationsWorkFromTheKeyboard_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("prefix");
        // The arrow keys are stored as int, a type that the table and QFETCH know without further
        // registration, and cast back to Qt::Key where they are sent.
        QTest::addColumn<int>("forward");
        QTest::addColumn<int>("back");
        QTest::addColumn<QStringList>("tabOrder");
        // The layouts differ in the arrow keys, which follow the direction of the strip, and in
        // the Tab order: the rail comes before the body's button and the tab bar after it.
        QTest::newRow("rail") << QSize(720, 600) << u"vekRailItem"_qs << int(Qt::Key_Down) << int(Qt::Key_Up)
                              << QStringList{u"vekRailItem0"_qs, u"vekRailItem1"_qs, u"vekRailItem2"_qs,
                                             u"vekRailItem3"_qs, u"bodyButton"_qs};
        QTest::newRow("tab bar") << QSize(719, 600) << u"vekTab"_qs << int(Qt::Key_Right) << int(Qt::Key_Left)
                                 << QStringList{u"bodyButton"_qs, u"vekTab0"_qs, u"vekTab1"_qs, u"vekTab2"_qs,
                                                u"vekTab3"_qs};
    }

    void destinationsWorkFromTheKeyboard() {
        QFETCH(QSize, size);
        QFETCH(QString, prefix);
        QFETCH(int, forward);
        QFETCH(int, back);
        QFETCH(QStringList, tabOrder);
        // Unlike the scaffold in the previous test, this one stores the chosen index. The
        // selection thus follows the keys, which the accessible state is checked for at the end.
        QVERIFY(harness->load(uR"(
            VekAdaptiveScaffold {
                id: scaffold
                anchors.fill: parent
                destinations: [{ icon: "\u2191", label: "Send" }, { icon: "\u2193", label: "Receive" },
                               { icon: "\u2630", label: "History" }, { icon: "\u2699", label: "设置" }]
                selectedIndex: 0
                selectDestination: function(i) { probe.record("tab:" + i); selectedIndex = i }
                VekButton { objectName: "bodyButton"; x: 100; y: 100; label: "Go"; press: function() {} }
            })"_qs,
                              size));
        QStringList order;
        // Starts with nothing focused and presses Tab once per expected stop, five times in either
        // layout. An extra stop in between would shift the names and fail the comparison.
        for (int i = 0; i < tabOrder.size(); ++i) {
            QTest::keyClick(harness->window(), Qt::Key_Tab);
            order << harness->window()->activeFocusItem()->objectName();
        }
        QCOMPARE(order, tabOrder);

        QQuickItem *first = harness->find(prefix + u'0');
        // The focus is given with the Tab reason, as the keyboard would give it, before the ring
        // is looked for.
        first->forceActiveFocus(Qt::TabFocusReason);
        // Searched below this destination, because the ring has the same object name in the
        // others.
        QQuickItem *ring = first->findChild<QQuickItem *>(u"vekDestinationFocus"_qs);
        QVERIFY(ring && ring->isVisible());
        // What a screen reader would get: the role of a page tab, the label as the name, and the
        // selected state for index 0.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(first);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::PageTab);
        QCOMPARE(accessible->text(QAccessible::Name), u"Send"_qs);
        QVERIFY(accessible->state().selected);

        const auto focusedName = [this] { return harness->window()->activeFocusItem()->objectName(); };
        // One step back from destination 0 goes round to 3, the last of four, and one step forward
        // from there comes back to 0. The next step forward leads to 1.
        QTest::keyClick(harness->window(), Qt::Key(back));
        QCOMPARE(focusedName(), prefix + u'3');
        // The ring left with the focus, so at most one destination can look focused.
        QVERIFY(!ring->isVisible());
        QTest::keyClick(harness->window(), Qt::Key(forward));
        QCOMPARE(focusedName(), prefix + u'0');
        QTest::keyClick(harness->window(), Qt::Key(forward));
        QCOMPARE(focusedName(), prefix + u'1');
        // Moving the focus chooses nothing; Enter and Space do.
        QVERIFY(harness->probe().entries.isEmpty());
        // Return acts on destination 1, where the arrows left the focus. One more step forward and
        // Space then act on 2, which gives the haptic and report pairs compared below.
        QTest::keyClick(harness->window(), Qt::Key_Return);
        QTest::keyClick(harness->window(), Qt::Key(forward));
        QTest::keyClick(harness->window(), Qt::Key_Space);
        QCOMPARE(harness->probe().entries,
                 (QStringList{u"haptic:tap"_qs, u"tab:1"_qs, u"haptic:tap"_qs, u"tab:2"_qs}));
        // The interface is queried again after the choices. Destination 2 is selected now, so the
        // first one must have given the state up.
        QVERIFY(!QAccessible::queryAccessibleInterface(first)->state().selected);
    }

    // Ctrl+Tab and Ctrl+Shift+Tab step through the destinations, going round, and Ctrl+1 to Ctrl+4 choose
    // one: from the start, before anything has the focus, and from a control of the body.
    void windowKeysChooseDestinations_data() {
        QTest::addColumn<bool>("fromBody");
        QTest::newRow("from the start") << false;
        QTest::newRow("from the body") << true;
    }

    void windowKeysChooseDestinations() {
        QFETCH(bool, fromBody);
        QVERIFY(harness->load(uR"(
            VekAdaptiveScaffold {
                id: scaffold
                objectName: "scaffold"
                anchors.fill: parent
                destinations: [{ icon: "\u2191", label: "Send" }, { icon: "\u2193", label: "Receive" },
                               { icon: "\u2630", label: "History" }, { icon: "\u2699", label: "Settings" }]
                selectedIndex: 0
                selectDestination: function(i) { probe.record("tab:" + i); selectedIndex = i }
                VekTextInput { objectName: "bodyInput"; width: 300; label: "Note" }
            })"_qs,
                              QSize(800, 600)));
        // The text input is the harder case: it handles keys itself, so the scaffold has to get
        // the window keys although an editor has the focus.
        if (fromBody) {
            // The item that takes the focus is the field inside VekTextInput, not its outer item,
            // so it is looked up below it.
            QQuickItem *input =
                harness->find(u"bodyInput"_qs)->findChild<QQuickItem *>(u"vekTextInputField"_qs);
            harness->click(input);
            QVERIFY(input->hasActiveFocus());
        }
        QWindow *window = harness->window();
        // Traced from index 0 with four destinations: Ctrl+Tab gives 1, again 2, Ctrl+Shift+Tab
        // goes back to 1, Ctrl+4 gives 3, Ctrl+Tab goes round to 0 and Ctrl+3 gives 2. The digits
        // count from 1, the reported indexes from 0.
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        // Qt delivers Tab with Shift held as Key_Backtab, so that is the key to send here.
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(window, Qt::Key_4, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_3, Qt::ControlModifier);
        // Beyond the last destination: nothing.
        QTest::keyClick(window, Qt::Key_5, Qt::ControlModifier);
        // There are no haptics in this list: choosing with the window keys does not give one,
        // while Enter and Space on a focused destination do.
        QCOMPARE(harness->probe().entries,
                 (QStringList{u"tab:1"_qs, u"tab:2"_qs, u"tab:1"_qs, u"tab:3"_qs, u"tab:0"_qs, u"tab:2"_qs}));
        QCOMPARE(harness->find(u"scaffold"_qs)->property("position").toInt(), 2);
        if (fromBody) {
            // The digits and tabs were not typed into the field and did not move the focus out of
            // it.
            QCOMPARE(harness->find(u"bodyInput"_qs)->property("text").toString(), QString());
            QVERIFY(harness->find(u"bodyInput"_qs)
                        ->findChild<QQuickItem *>(u"vekTextInputField"_qs)
                        ->hasActiveFocus());
        }
    }

    // After an overlay closes, by Esc or by its answer, the keys go on from the control that opened it.
    void focusReturnsToTheOpenerWhenAnOverlayCloses_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QString>("answer");
        // The strings are QML code that becomes the body of the opener's `press` function. In the
        // rows with Esc the answer is left empty, since no item gets clicked.
        const QString dialog = uR"(VekOverlays.showDialog(page, { title: "Delete?",
            actions: [{ label: "Keep", value: "keep" }, { label: "Delete", value: "delete" }] }, page.report))"_qs;
        const QString prompt = uR"(VekOverlays.showPrompt(page, { title: "Name", confirmLabel: "OK",
            cancelLabel: "Cancel", fields: [{ label: "Name" }] }, page.report))"_qs;
        const QString actionSheet =
            uR"(VekOverlays.showActionSheet(page, { title: "Sort", cancelLabel: "Cancel",
            actions: [{ label: "Name", value: 1 }, { label: "Date", value: 2 }] }, page.report))"_qs;
        const QString sheet = uR"(VekOverlays.showSheet(page, { body: sheetBody }, page.report))"_qs;
        QTest::newRow("dialog, Esc") << dialog << true << QString();
        QTest::newRow("dialog, answered") << dialog << false << u"vekDialogAction1"_qs;
        QTest::newRow("prompt, Esc") << prompt << true << QString();
        QTest::newRow("action sheet, Esc") << actionSheet << true << QString();
        QTest::newRow("action sheet, answered") << actionSheet << false << u"vekSheetChoice0"_qs;
        QTest::newRow("sheet, Esc") << sheet << true << QString();
        QTest::newRow("sheet, answered") << sheet << false << u"sheetDone"_qs;
    }

    void focusReturnsToTheOpenerWhenAnOverlayCloses() {
        QFETCH(QString, open);
        QFETCH(bool, escape);
        QFETCH(QString, answer);
        // The opener stands between two other buttons on purpose. Focus that came back to the
        // start of the page would make the last Tab of the test land on `first` or on the opener,
        // not on `last`.
        QVERIFY(harness->load(uR"(
            Column {
                id: page
                anchors.fill: parent
                function report(value, answered) { probe.record(answered ? "done" : "dismissed") }
                VekButton { objectName: "first"; label: "First"; press: function() {} }
                VekButton { objectName: "opener"; label: "Open"; press: function() { %1 } }
                VekButton { objectName: "last"; label: "Last"; press: function() {} }
                Component {
                    id: sheetBody
                    VekButton { objectName: "sheetDone"; label: "Done"; press: function() { sheet.finish(1) } }
                }
            })"_qs.arg(open)));
        // Two Tabs from no focus: the first reaches `first`, the second the opener. The overlay is
        // then opened with Return, so the mouse plays no part in where the focus was.
        QTest::keyClick(harness->window(), Qt::Key_Tab);
        QTest::keyClick(harness->window(), Qt::Key_Tab);
        QQuickItem *opener = harness->find(u"opener"_qs);
        QVERIFY(opener->hasActiveFocus());
        QTest::keyClick(harness->window(), Qt::Key_Return);
        // The overlay has to take the focus away first. Without this step the later check could
        // succeed on focus that had never left.
        QTRY_VERIFY(!opener->hasActiveFocus());
        QTest::qWait(300);
        if (escape)
            QTest::keyClick(harness->window(), Qt::Key_Escape);
        else
            harness->click(harness->find(answer));
        // The anchored pattern drops the haptic entries and leaves the outcome, which must be
        // there exactly once. This page's report() writes a plain "done" without the value.
        QTRY_COMPARE(harness->probe().entries.filter(QRegularExpression(u"^(done|dismissed)$"_qs)),
                     QStringList{escape ? u"dismissed"_qs : u"done"_qs});
        QTRY_VERIFY(opener->hasActiveFocus());
        // Still there once the overlay has finished leaving.
        QTest::qWait(400);
        QVERIFY(opener->hasActiveFocus());
        // Having the active focus is not enough, the Tab chain must go on from there as well.
        QTest::keyClick(harness->window(), Qt::Key_Tab);
        QCOMPARE(harness->window()->activeFocusItem()->objectName(), u"last"_qs);
    }

    // A hint longer than the input leaves room for, beside an obscured field's eye button, is set smaller
    // and read whole; one that fits keeps the input's size; typing hides it.
    void aLongHintFitsItsInput() {
        QVERIFY(openOnPage(uR"(VekOverlays.showPrompt(page, { title: "PIN required", confirmLabel: "Retry",
            cancelLabel: "Cancel", fields: [{ label: "PIN", hint: "Enter the recipient device PIN", obscure: true },
                                            { label: "Name", hint: "Name" }] }, report))"_qs));
        QList<QQuickItem *> hints;
        // The assignment inside the macro runs again at each try, so `hints` ends up holding the
        // list that met the count. The order is that of the fields, the long hint first.
        QTRY_COMPARE((hints = harness->findAll(u"vekTextInputHint"_qs)).size(), 2);
        QTest::qWait(300);
        QQuickItem *longHint = hints.at(0);
        QVERIFY(longHint->isVisible());
        // Not cut off, and no wider than the room it has. Both are needed, as text may also run
        // past its item without being truncated.
        QVERIFY(!longHint->property("truncated").toBool());
        QVERIFY(longHint->property("contentWidth").toDouble() <= longHint->width());
        const auto shownSize = [this](QQuickItem *hint) {
            // fontInfo gives the size in use after fitting, while the requested size in `font`
            // would not show the reduction.
            return evaluate(u"fontInfo.pixelSize"_qs, hint).toInt();
        };
        // 17 is the input's usual size, which the short hint keeps below. The long one must come
        // out smaller, but not under 13, where it would get hard to read.
        QVERIFY(shownSize(longHint) < 17);
        QVERIFY(shownSize(longHint) >= 13);
        QCOMPARE(shownSize(hints.at(1)), 17);
        // Typed without a click, as the prompt puts the focus in its first field. A single
        // character is enough to hide the hint.
        type("1");
        QVERIFY(!longHint->isVisible());
    }

    void pageWithCentreHasNoAppBar() {
        QVERIFY(harness->load(uR"(
            Row {
                anchors.fill: parent
                VekPage { objectName: "centred"; width: 240; height: parent.height; title: "Loading"
                          center: Component { VekSpinner {} } }
                VekPage { objectName: "listed"; width: 240; height: parent.height; title: "Settings"
                          VekSectionHeader { title: "General" } }
            })"_qs));
        // Both pages are given a title. The one with a `center` component still has no app bar, so
        // the title alone does not bring it.
        QCOMPARE(harness->find(u"centred"_qs)->property("hasAppBar").toBool(), false);
        QCOMPARE(harness->find(u"listed"_qs)->property("hasAppBar").toBool(), true);
    }

    void themeChangeMovesThroughTheTokensLerp() {
        // With no window on screen yet, a change is there at once.
        VekThemeController *controller = VekThemeController::instance();
        // This part must stay ahead of load(), which brings the window up. Afterwards the same
        // call would start a motion and the colour would not be there at once.
        controller->setDark(true);
        QCOMPARE(controller->tokens().canvas(), VekTokens::dark().canvas());
        controller->setDark(false);
        QCOMPARE(controller->tokens().canvas(), VekTokens::light().canvas());

        QVERIFY(harness->load(
            uR"(Rectangle { objectName: "swatch"; anchors.fill: parent; color: Vek.tokens.canvas })"_qs));
        QQuickItem *swatch = harness->find(u"swatch"_qs);
        // The running change is a named child of the controller, which lets the test stop it and
        // set its time by hand.
        auto *motion = controller->findChild<QVariantAnimation *>(u"vekThemeMotion"_qs);
        QVERIFY(motion);
        // A copy, because the controller's own theme moves on during the change and the start is
        // needed for comparison.
        const VekTheme before = controller->theme();
        controller->setAppearance(VekAppearance::defaults().copyWith({.ambiance = VekAmbiance::rich}));
        controller->setDark(true);
        // Both changes were made with no event loop in between, so they have to merge into one
        // motion that starts from `before`. Pausing takes the clock out of the test, and
        // setCurrentTime() then picks the moments.
        motion->pause();
        QCOMPARE(motion->duration(), 200);
        const auto shown = [swatch] { return swatch->property("color").value<QColor>(); };
        motion->setCurrentTime(0);
        QCOMPARE(shown(), before.tokens.canvas());
        // 100 of 200 ms is half the way, which has to equal the theme's lerp at 0.5.
        motion->setCurrentTime(100);
        QCOMPARE(shown(), before.lerp(controller->target(), 0.5).tokens.canvas());
        // Without this the half-way check would also hold if both ends had the same canvas colour.
        QVERIFY(shown() != before.tokens.canvas() && shown() != controller->target().tokens.canvas());
        motion->resume();
        QTRY_COMPARE(shown(), controller->target().tokens.canvas());

        // Under reduced motion the new theme is there at once.
        VekMotion::setAnimationsDisabled(true);
        // The colour is compared directly after the call, without an event loop run. The rich
        // ambiance set earlier stays, so the result is the light variant of that appearance and
        // not the default light theme.
        controller->setDark(false);
        QCOMPARE(shown(), controller->target().tokens.canvas());
        QCOMPARE(controller->tokens().canvas(),
                 VekTokens::resolve(VekBrightness::light,
                                    VekAppearance::defaults().copyWith({.ambiance = VekAmbiance::rich}))
                     .canvas());
    }

    void heroSurfaceHandsReadableTextColoursToItsContents() {
        QVERIFY(harness->load(uR"(
            Column {
                width: parent.width
                Item { objectName: "outside"; width: 10; height: 10 }
                VekHeroSurface {
                    objectName: "hero"
                    Column {
                        width: parent.width
                        Item { objectName: "inside"; width: 10; height: 10 }
                        VekSectionHeader { objectName: "header"; title: "On the gradient" }
                    }
                }
            })"_qs));
        // Reads a token as an item at that place in the scene sees it, by evaluating the attached
        // VekContext with the item as scope.
        const auto seen = [this](const QString &name, const QString &token) {
            return evaluate(u"VekContext.tokens."_qs + token, harness->find(name)).value<QColor>();
        };
        const VekTokens &tokens = VekThemeController::instance()->tokens();
        // A precondition of the test: if the two colours were equal, the checks below could not
        // tell the surface's tokens from the theme's.
        QVERIFY(tokens.heroSubtle() != tokens.textSecondary());
        QCOMPARE(seen(u"outside"_qs, u"textSecondary"_qs), tokens.textSecondary());
        // Inside the surface two names stand for other colours: textSecondary gives heroSubtle and
        // textTertiary gives heroFaint. Controls placed there can go on using the usual names.
        QCOMPARE(seen(u"inside"_qs, u"textSecondary"_qs), tokens.heroSubtle());
        QCOMPARE(seen(u"inside"_qs, u"textTertiary"_qs), tokens.heroFaint());
        // Everything else is the theme's.
        QCOMPARE(seen(u"inside"_qs, u"hairline"_qs), tokens.hairline());
        // The first child of the header is the item with its text colour. It shows that a kit
        // control takes the surface's colours without being told where it is.
        QCOMPARE(evaluate(u"children[0].color"_qs, harness->find(u"header"_qs)).value<QColor>(),
                 tokens.heroSubtle());

        // The contents follow a theme change, and an item moved out of the surface sees the theme again.
        VekMotion::setAnimationsDisabled(true);
        VekThemeController::instance()->setDark(true);
        const VekTokens &dark = VekThemeController::instance()->tokens();
        QCOMPARE(seen(u"inside"_qs, u"textSecondary"_qs), dark.heroSubtle());
        QQuickItem *inside = harness->find(u"inside"_qs);
        // setParentItem() changes the visual parent and leaves the QObject ownership as it was.
        // The tokens thus have to follow the visual tree, and do so after the item has been
        // created.
        inside->setParentItem(harness->find(u"outside"_qs));
        QCOMPARE(seen(u"inside"_qs, u"textSecondary"_qs), dark.textSecondary());
    }

    void pullToRefreshSpinsUntilTheRefreshSettles_data() {
        // `scrolledTo` is the list's contentY before the drag, and `pull` the distance dragged
        // downwards in pixels.
        QTest::addColumn<int>("scrolledTo");
        QTest::addColumn<int>("pull");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("long pull from the top") << 0 << 400 << true;
        QTest::newRow("short pull from the top") << 0 << 60 << false;
        // Past the top by as much as the long pull, but it began below the top.
        QTest::newRow("pull that starts inside the list") << 10 << 410 << false;
    }

    void pullToRefreshSpinsUntilTheRefreshSettles() {
        QFETCH(int, scrolledTo);
        QFETCH(int, pull);
        QFETCH(bool, refreshes);
        // refresh() returns a promise whose resolve function is kept in `settle`, so the test
        // decides when the refresh is over. That makes the time in between, with the spinner
        // showing, open to checks.
        QVERIFY(harness->load(uR"(
            VekRefresh {
                id: refresher
                objectName: "refresh"
                anchors.fill: parent
                property var settle: null
                refresh: function() {
                    probe.record("refresh")
                    return new Promise(function(resolve) { refresher.settle = resolve })
                }
                ListView {
                    objectName: "list"
                    anchors.fill: parent
                    model: 40
                    delegate: Text { required property int index; text: "Row " + index; height: 40 }
                }
            })"_qs));
        QQuickItem *refresh = harness->find(u"refresh"_qs);
        QQuickItem *list = harness->find(u"list"_qs);
        QQuickItem *spinner = harness->find(u"vekRefreshIndicator"_qs);
        list->setProperty("contentY", scrolledTo);
        harness->drag(list, QPointF(240, 40), QPointF(0, pull));
        const QStringList expected = refreshes ? QStringList{u"refresh"_qs} : QStringList();
        QCOMPARE(harness->probe().entries, expected);
        QCOMPARE(refresh->property("refreshing").toBool(), refreshes);
        // The list itself springs back to the top in either case. A running refresh does not hold
        // it open.
        QTRY_COMPARE(list->property("verticalOvershoot").toDouble(), 0.0);
        QCOMPARE(spinner->isVisible(), refreshes);
        if (!refreshes)
            return;
        // The spinner rests at y = 40 while the refresh runs, even though the list under it has
        // returned to its place.
        QCOMPARE(spinner->y(), 40.0);
        // A second pull while it spins asks for nothing more.
        harness->drag(list, QPointF(240, 40), QPointF(0, pull));
        QCOMPARE(harness->probe().entries, expected);
        // Resolves the promise. Its handlers run later and not within this call, so the end of the
        // refresh is waited for.
        evaluate(u"settle()"_qs, refresh);
        QTRY_VERIFY(!refresh->property("refreshing").toBool());
        QVERIFY(!spinner->isVisible());
    }

    void selectRowReportsAChosenValueOnly_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("removeRowFirst");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("another option") << u"vekSheetChoice2"_qs << false << QStringList{u"changed:2"_qs};
        // Choosing the option that is already current is still reported, so a caller has to expect
        // a change to the same value.
        QTest::newRow("the current option") << u"vekSheetChoice1"_qs << false << QStringList{u"changed:1"_qs};
        QTest::newRow("cancel") << u"vekSheetCancel"_qs << false << QStringList();
        QTest::newRow("row gone meanwhile") << u"vekSheetChoice2"_qs << true << QStringList();
    }

    void selectRowReportsAChosenValueOnly() {
        QFETCH(QString, target);
        QFETCH(bool, removeRowFirst);
        QFETCH(QStringList, expected);
        // The Loader is there so that the row can be destroyed in the middle of the test while the
        // window and the open sheet remain.
        QVERIFY(harness->load(uR"(
            Loader {
                objectName: "holder"
                width: parent.width
                sourceComponent: VekGroup {
                    VekSelectRow { objectName: "row"; icon: "A"; title: "Auto accept"; cancelLabel: "Cancel"
                                   value: 1
                                   options: [{ value: 0, label: "Off" }, { value: 1, label: "Trusted only" },
                                             { value: 2, label: "Everyone" }]
                                   change: function(v) { probe.record("changed:" + v) } }
                }
            })"_qs));
        QCOMPARE(harness->find(u"row"_qs)->property("value").toInt(), 1);
        // The row is given the value 1 and shows the label of the option with that value, "Trusted
        // only".
        QCOMPARE(harness->find(u"vekSelectRowNav"_qs)->property("value").toString(), u"Trusted only"_qs);
        harness->click(harness->find(u"vekSelectRowNav"_qs));
        QTRY_VERIFY(harness->find(target) && harness->find(target)->isVisible());
        QTest::qWait(300); // let the opening transition end
        // The sheet is titled like the row and marks the current choice.
        const auto checks = harness->findAll(u"vekSheetCheck"_qs);
        QCOMPARE(checks.size(), 3);
        // Three options, three check items, and only the middle one shown, matching the value 1.
        QVERIFY(!checks.at(0)->isVisible() && checks.at(1)->isVisible() && !checks.at(2)->isVisible());
        harness->probe().entries.clear();
        if (removeRowFirst) {
            // Turning the Loader off schedules the row for deletion. Sending the deferred deletes
            // by hand makes sure it is gone before the tap on the choice, which the name of the
            // table row promises.
            harness->find(u"holder"_qs)->setProperty("active", false);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The sheet may have left together with the row, and then there is nothing to tap. In both
        // cases no change may be reported.
        if (harness->find(target))
            harness->click(harness->find(target));
        QTest::qWait(50);
        // Filtering leaves out the haptics of the sheet, which are not the subject here.
        QCOMPARE(harness->probe().entries.filter(u"changed"_qs), expected);
    }

    void selectRowWithoutAMatchingOptionShowsNoValue() {
        QVERIFY(harness->load(uR"(
            VekGroup {
                width: parent.width
                VekSelectRow { icon: "A"; title: "Language"; value: "fr"; cancelLabel: "Cancel"
                               options: [{ value: "en", label: "English" }, { value: "zh", label: "中文" }]
                               change: function(v) {} }
            })"_qs));
        // "fr" matches neither "en" nor "zh", so the row shows no value instead of the raw one or
        // the first option.
        QCOMPARE(harness->find(u"vekSelectRowNav"_qs)->property("value").toString(), QString());
        harness->click(harness->find(u"vekSelectRowNav"_qs));
        QTRY_COMPARE(harness->findAll(u"vekSheetCheck"_qs).size(), 2);
        // The sheet still opens and offers both choices, with neither of them marked as current.
        for (QQuickItem *check : harness->findAll(u"vekSheetCheck"_qs))
            QVERIFY(!check->isVisible());
    }

    void promptSubmitsFromTheKeyboardOnlyInItsLastField() {
        // The completion function guards the join with `texts &&`, as a dismissed prompt has no
        // texts to hand over.
        QVERIFY(openOnPage(uR"(
            VekOverlays.showPrompt(page, { title: "Pair", confirmLabel: "OK", cancelLabel: "Cancel",
                                           fields: [{ label: "Address" }, { label: "PIN", obscure: true }] },
                                   function(texts, answered) { report(texts && texts.join("|"), answered) }))"_qs));
        QTRY_VERIFY(harness->find(u"vekPromptInput1"_qs) &&
                    harness->find(u"vekPromptInput1"_qs)->isVisible());
        QQuickItem *first = harness->find(u"vekPromptInput0"_qs);
        QQuickItem *second = harness->find(u"vekPromptInput1"_qs);
        // `editor` is the inner item that has the focus and the text limits, which the outer input
        // merely exposes.
        const auto editor = [](QQuickItem *input) { return input->property("editor").value<QQuickItem *>(); };
        QTRY_VERIFY(editor(first)->hasActiveFocus());
        QCOMPARE(editor(first)->property("maximumLength").toInt(), 255);
        // The label of the enter key tells what it will do: on to the next field in the first,
        // done in the last. EnterKey is an attached property, so it is read through an expression.
        QCOMPARE(evaluate(u"EnterKey.type"_qs, editor(first)).toInt(), int(Qt::EnterKeyNext));
        QCOMPARE(evaluate(u"EnterKey.type"_qs, editor(second)).toInt(), int(Qt::EnterKeyDone));

        type("192.168.0.2");
        // Return in the first field moves the focus and submits nothing, as the empty probe shows.
        QTest::keyClick(harness->window(), Qt::Key_Return);
        QVERIFY(editor(second)->hasActiveFocus());
        QCOMPARE(harness->probe().entries, QStringList());
        type("0042");
        QTest::keyClick(harness->window(), Qt::Key_Return);
        // The texts come back as strings in field order, so "0042" keeps its zeros. There is no
        // haptic in the list, as nothing was tapped.
        QTRY_COMPARE(harness->probe().entries, QStringList{u"done:192.168.0.2|0042"_qs});
    }

    void textInputGivesUpTheFocusOnAPressOutside() {
        QVERIFY(harness->load(uR"(
            Column {
                width: parent.width
                VekTextInput { objectName: "input"; label: "Name"; obscure: true; autofocus: true }
                Rectangle { objectName: "elsewhere"; width: parent.width; height: 200; color: "transparent"
                            MouseArea { anchors.fill: parent } }
            })"_qs));
        QQuickItem *input = harness->find(u"input"_qs);
        QQuickItem *editor = input->property("editor").value<QQuickItem *>();
        // The focus comes from `autofocus`, with no click, and may arrive a little after loading.
        QTRY_VERIFY(editor->hasActiveFocus());
        // The eye button belongs to the input: the text shows, the focus stays.
        harness->click(harness->find(u"vekTextInputEye"_qs));
        QCOMPARE(input->property("hidden").toBool(), false);
        QVERIFY(editor->hasActiveFocus());
        // A press that another item takes still counts.
        harness->click(harness->find(u"elsewhere"_qs));
        QVERIFY(!editor->hasActiveFocus());
    }

    void sheetFinishesWithWhatItsContentGives_data() {
        QTest::addColumn<bool>("barrierDismissible");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expected");
        // An empty `expected` stands for a sheet that must still be open at the end.
        QTest::newRow("content answers") << true << u"answer"_qs << u"done:picked"_qs;
        QTest::newRow("barrier closes") << true << u"barrier"_qs << u"dismissed"_qs;
        QTest::newRow("barrier ignored") << false << u"barrier"_qs << QString();
    }

    void sheetFinishesWithWhatItsContentGives() {
        QFETCH(bool, barrierDismissible);
        QFETCH(QString, action);
        QFETCH(QString, expected);
        // This %1 is filled with the row's flag before openOnPage() puts the finished text into
        // its own template. `sheet`, used by the content's button, is a name the sheet provides to
        // its body.
        QVERIFY(openOnPage(uR"(
            VekOverlays.showSheet(page, { barrierDismissible: %1, maxHeightFactor: 0.5, scrollable: true,
                                          body: content }, report))"_qs.arg(barrierDismissible),
                           uR"(
            Component {
                id: content
                Column {
                    width: parent.width
                    VekButton { objectName: "answer"; label: "Pick"; press: function() { sheet.finish("picked") } }
                    Repeater { model: 30; Text { required property int index; text: "Line " + index; height: 30 } }
                }
            })"_qs));
        QTRY_VERIFY(harness->find(u"answer"_qs) && harness->find(u"answer"_qs)->isVisible());
        QTest::qWait(300);
        // Longer than half the window: it stops there and scrolls.
        QObject *sheet = harness->window()->findChild<QObject *>(u"vekSheet"_qs);
        // The window is 640 high by default and the factor is 0.5, which gives 320. The content
        // wants far more: thirty lines of 30 are 900 without the button.
        QCOMPARE(sheet->property("height").toDouble(), 320.0);
        if (action == u"answer"_qs)
            harness->click(harness->find(u"answer"_qs));
        else
            QTest::mouseClick(harness->window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // A fixed wait instead of one for an entry, because in the row with the ignored barrier
        // there is no entry to wait for.
        QTest::qWait(300);
        const QStringList outcome = harness->probe().entries.filter(QRegularExpression(u"done|dismissed"_qs));
        QCOMPARE(outcome, expected.isEmpty() ? QStringList() : QStringList{expected});
        // The sheet is gone after an answer or a dismissal, and still visible when the tap on the
        // barrier was to be ignored.
        QCOMPARE(sheet->property("visible").toBool(), expected.isEmpty());
    }

    void aTapOnAnOverlayChoiceNeverReachesWhatLiesBeneath_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("choice");
        QTest::newRow("dialog action") << u"VekOverlays.showDialog(page, { title: \"T\", actions: "
                                          u"[{ label: \"Copy\", value: 1 }] }, report)"_qs
                                       << u"vekDialogAction0"_qs;
        QTest::newRow("action sheet choice")
            << u"VekOverlays.showActionSheet(page, { title: \"T\", cancelLabel: \"Cancel\", "
               u"actions: [{ value: 1, label: \"One\" }] }, report)"_qs
            << u"vekSheetChoice0"_qs;
        QTest::newRow("action sheet cancel")
            << u"VekOverlays.showActionSheet(page, { title: \"T\", cancelLabel: \"Cancel\", "
               u"actions: [{ value: 1, label: \"One\" }] }, report)"_qs
            << u"vekSheetCancel"_qs;
    }

    void aTapOnAnOverlayChoiceNeverReachesWhatLiesBeneath() {
        QFETCH(QString, open);
        QFETCH(QString, choice);
        // A button under every point of the window.
        QVERIFY(openOnPage(open, uR"(
            VekButton { anchors.fill: parent; label: "Beneath"; press: function() { probe.record("beneath") } })"_qs));
        QTRY_VERIFY(harness->find(choice) && harness->find(choice)->isVisible());
        QTest::qWait(300);
        harness->click(harness->find(choice));
        // Long enough for the overlay to close, so a release or click delivered late to the item
        // beneath would be recorded too.
        QTest::qWait(300);
        QVERIFY(!harness->probe().entries.contains(u"beneath"_qs));
        // The overlay must have completed. Without this the check above could hold simply because
        // the tap went nowhere.
        QVERIFY(!harness->probe().entries.filter(QRegularExpression(u"done|dismissed"_qs)).isEmpty());
    }

    void dialogBodyScrollsAndActionsShareTheRow() {
        QVERIFY(openOnPage(uR"(
            VekOverlays.showDialog(page, { title: "Licence", message: "Long text. ".repeat(300),
                actions: [{ label: "Decline", value: 0 },
                          { label: "Accept and remember this choice", value: 1, tone: VekDialogTone.Primary }] },
                null))"_qs,
                           {}, QSize(480, 400)));
        QTRY_VERIFY(harness->find(u"vekDialogAction1"_qs) &&
                    harness->find(u"vekDialogAction1"_qs)->isVisible());
        QTest::qWait(300);
        QObject *dialog = harness->window()->findChild<QObject *>(u"vekDialog"_qs);
        QQuickItem *body = harness->find(u"vekDialogBody"_qs);
        // The text is far longer than the window, so the dialog has to stop growing at 400 - 48 =
        // 352 pixels and let its body scroll.
        QVERIFY(dialog->property("height").toDouble() <= 400 - 48);
        QVERIFY(body->property("interactive").toBool());
        QQuickItem *left = harness->find(u"vekDialogAction0"_qs);
        QQuickItem *right = harness->find(u"vekDialogAction1"_qs);
        QVERIFY(left->mapToScene({}).x() < right->mapToScene({}).x());
        // The labels differ a lot in length, yet the two actions get equal widths and equal
        // heights, at least 52, so the longer label must not push the shorter one aside or stand
        // taller.
        QCOMPARE(left->width(), right->width());
        QCOMPARE(left->height(), right->height());
        QVERIFY(left->height() >= 52);
    }

    void iconActionWithoutPressIgnoresTapsButShowsItsTooltip() {
        QVERIFY(harness->load(uR"(
            Row {
                VekIconAction { objectName: "off"; icon: "\u2026"; tooltip: "More" }
                VekIconAction { objectName: "on"; icon: "\u21BB"; tooltip: "Refresh"; press: function() { probe.record("refresh") } }
            })"_qs));
        QQuickItem *off = harness->find(u"off"_qs);
        // Press and release are sent apart to look at the feedback in between, and together they
        // are also the tap that must leave no entry. The list below holds the other action's tap
        // alone.
        harness->press(off);
        QCOMPARE(off->childItems().first()->property("pressed").toBool(), false);
        harness->release(off);
        harness->click(harness->find(u"on"_qs));
        QCOMPARE(harness->probe().entries, (QStringList{u"haptic:tap"_qs, u"refresh"_qs}));
        QCOMPARE(off->findChild<QQuickItem *>(u"vekIconActionIcon"_qs)->property("color").value<QColor>(),
                 VekThemeController::instance()->tokens().textTertiary());

        // The tooltip comes from hovering and not from pressing, so a move into the icon's area is
        // enough. It shows after some delay, which the next check waits for.
        QTest::mouseMove(harness->window(), off->mapToScene({22, 22}).toPoint());
        QObject *tip = nullptr;
        // Searched below this action, so that the tooltip of the other one can't be taken for it.
        // The assignment keeps the object for the checks that follow.
        QTRY_VERIFY((tip = off->findChild<QObject *>(u"vekToolTip"_qs)) && tip->property("visible").toBool());
        QCOMPARE(tip->property("text").toString(), u"More"_qs);
        QCOMPARE(evaluate(u"background.color"_qs, tip).value<QColor>(),
                 VekThemeController::instance()->scheme().inverseSurface);
    }

    void reducedMotionMovesTheTabIndicatorAndDimsWithoutShrinking() {
        // Set before loading, so the items are created under reduced motion and have no first
        // transition to go through.
        VekMotion::setAnimationsDisabled(true);
        QVERIFY(harness->load(uR"(
            Column {
                width: parent.width
                VekButton { objectName: "button"; label: "Send"; press: function() {} }
                VekTabBar { objectName: "tabs"; destinations: [{ icon: "A", label: "One" }, { icon: "B", label: "Two" }]
                            selectedIndex: 0; select: function(i) { selectedIndex = i } }
            })"_qs));
        QObject *slot = evaluate(u"VekToast"_qs).value<QObject *>();
        QMetaObject::invokeMethod(slot, "show", Q_ARG(QQuickItem *, harness->find(u"button"_qs)),
                                  Q_ARG(QString, u"Saved"_qs));
        // The toast's first child is the part that would fade and grow in. It is read right after
        // show(), so 1.0 means that there was no entrance at all.
        QQuickItem *pill = slot->property("current").value<QQuickItem *>()->childItems().first();
        QCOMPARE(pill->opacity(), 1.0);
        QCOMPARE(pill->scale(), 1.0);
        QMetaObject::invokeMethod(slot, "hide");
        QQuickItem *button = harness->find(u"button"_qs);
        harness->press(button);
        // The first child of the press area is the item that reacts to a press. Under reduced
        // motion it dims to 0.88 but keeps its full scale.
        QQuickItem *holder = button->childItems().first()->childItems().first();
        QCOMPARE(holder->opacity(), 0.88);
        QCOMPARE(holder->scale(), 1.0);
        harness->release(button);

        harness->click(harness->find(u"vekTab1"_qs));
        QQuickItem *indicator = harness->find(u"vekTabIndicator"_qs);
        // For tab 1 the indicator belongs at 1 × itemWidth. It is read right after the click, so
        // it has to jump there and not slide.
        QCOMPARE(indicator->x(), harness->find(u"tabs"_qs)->property("itemWidth").toDouble());
        // The tab's inner item must not be left in a bounce either, so its scale is checked at the
        // same moment.
        QCOMPARE(evaluate(u"children[0].children[0].scale"_qs, harness->find(u"vekTab1"_qs)).toDouble(), 1.0);
    }

    void pageKeepsItsListToAReadableWidth_data() {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<double>("listWidth");
        QTest::newRow("wide window") << 1000 << 680.0;
        QTest::newRow("narrow window") << 500 << 500.0;
    }

    void pageKeepsItsListToAReadableWidth() {
        QFETCH(int, windowWidth);
        QFETCH(double, listWidth);
        const bool loaded = harness->load(uR"(
            VekPage { anchors.fill: parent; maxWidth: 680
                      VekSectionHeader { objectName: "row"; title: "General" } })"_qs,
                                          QSize(windowWidth, 600));
        QVERIFY(loaded);
        QQuickItem *row = harness->find(u"row"_qs);
        // The list takes the smaller of the window's width and maxWidth: 680 in a window of 1000,
        // and all of 500 in a window of 500.
        QCOMPARE(row->width(), listWidth);
        // The rest is split evenly: (1000 - 680) / 2 puts the row at x = 160, and the narrow
        // window gives 0.
        QCOMPARE(row->mapToScene({}).x(), (windowWidth - listWidth) / 2);
        // Without a title there is no app bar: the list starts at the top.
        QCOMPARE(row->mapToScene({}).y(), 0.0);
        QVERIFY(!harness->find(u"vekAppBar"_qs)->isVisible());
    }

    // An endless animation runs only while a person can see it move: never in a hidden item or a hidden
    // window, never under reduced motion, and a control that is not busy runs none at all. An idle window
    // draws no frames.
    void endlessAnimationsRunOnlyWhileSeen_data() {
        QTest::addColumn<QString>("control");
        // Tells whether the control is expected to animate while it is plainly visible.
        QTest::addColumn<bool>("moves");
        QTest::newRow("spinner") << u"VekSpinner {}"_qs << true;
        QTest::newRow("bar without a value") << u"VekProgress {}"_qs << true;
        QTest::newRow("loading button") << u"VekButton { label: \"Send\"; loading: true }"_qs << true;
        QTest::newRow("button") << u"VekButton { label: \"Send\"; press: function() {} }"_qs << false;
        QTest::newRow("bar with a value") << u"VekProgress { value: 0.4 }"_qs << false;
        QTest::newRow("stopped spinner") << u"VekSpinner { running: false }"_qs << false;
    }

    void endlessAnimationsRunOnlyWhileSeen() {
        QFETCH(QString, control);
        QFETCH(bool, moves);
        QVERIFY(
            harness->load(u"Item { objectName: \"holder\"; width: 200; height: 60; %1 }"_qs.arg(control)));
        // The frame that shows a change is drawn first.
        const auto idle = [&] {
            QTest::qWait(200);
            return harness->runningAnimations().isEmpty() && harness->framesDrawnWithin(300) == 0;
        };
        QTest::qWait(100);
        QCOMPARE(!harness->runningAnimations().isEmpty(), moves);
        // Controls that do not move are done here. The rest of the test takes the moving ones
        // through the situations in which they must stop.
        if (!moves) {
            QVERIFY2(idle(), qPrintable(harness->runningAnimations().join(u", "_qs)));
            return;
        }
        QVERIFY(harness->framesDrawnWithin(300) > 0);

        QQuickItem *holder = harness->find(u"holder"_qs);
        // The holder is hidden and not the control itself, so the control has to notice that an
        // ancestor makes it invisible.
        holder->setVisible(false);
        QVERIFY2(idle(), qPrintable(harness->runningAnimations().join(u", "_qs)));
        holder->setVisible(true);
        QTRY_VERIFY(!harness->runningAnimations().isEmpty());

        // Hidden to the tray.
        harness->window()->hide();
        // Asked right after hide(), with no time for settling. Frames are not counted here, as a
        // hidden window has none to draw.
        QVERIFY2(harness->runningAnimations().isEmpty(),
                 qPrintable(harness->runningAnimations().join(u", "_qs)));
        harness->window()->show();
        // The window must be on screen again before the animation can be expected to start anew.
        QVERIFY(QTest::qWaitForWindowExposed(harness->window()));
        QTRY_VERIFY(!harness->runningAnimations().isEmpty());

        // Switched while the control is visible and moving, so the running animation has to react
        // to the flag and not just read it when it starts.
        VekMotion::setAnimationsDisabled(true);
        QVERIFY2(idle(), qPrintable(harness->runningAnimations().join(u", "_qs)));
    }

    // A surface far taller than its corners is drawn from a small picture whose middle stretches: it must
    // show what painting its whole outline shows, corners, edges and middle.
    void aTallSurfaceLooksAsItsWholeOutlinePainted_data() {
        QTest::addColumn<QString>("name");
        // The enum goes through the table as an int and is cast back for vekOutlinePath(). `name`
        // is the same value as the QML text needs it.
        QTest::addColumn<int>("shape");
        QTest::newRow("squircle") << u"Squircle"_qs << int(VekOutline::Squircle);
        QTest::newRow("squircle top") << u"SquircleTop"_qs << int(VekOutline::SquircleTop);
        QTest::newRow("stadium") << u"Stadium"_qs << int(VekOutline::Stadium);
        QTest::newRow("rounded") << u"Rounded"_qs << int(VekOutline::Rounded);
    }

    void aTallSurfaceLooksAsItsWholeOutlinePainted() {
        QFETCH(QString, name);
        QFETCH(int, shape);
        // The same rectangle as in the QML below. The window of 320 by 1420 leaves 10 pixels
        // around it, so the outer edges are compared as well.
        const QRectF area(10, 10, 300, 1400);
        QVERIFY(harness->load(
            u"Rectangle { anchors.fill: parent; color: \"white\"\n"
            "VekSurface { x: 10; y: 10; width: 300; height: 1400; shape: VekOutline.%1; radius: 16;"
            " color: \"#3366cc\"; borderColor: \"#202020\"; borderWidth: 1.5 } }"_qs.arg(name),
            QSize(320, 1420)));
        QTest::qWait(50);
        const QImage drawn = harness->window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        QImage whole(drawn.size(), QImage::Format_RGB32);
        whole.fill(Qt::white);
        {
            QPainter painter(&whole);
            painter.setRenderHint(QPainter::Antialiasing);
            // The path is drawn in by half the border of 1.5, since a stroke lies evenly on both
            // sides of its path. On the left the path runs at 10.75 and the stroke covers 10 to
            // 11.5, which keeps the border inside the area.
            const QPainterPath path =
                vekOutlinePath(area.adjusted(0.75, 0.75, -0.75, -0.75), VekOutline::Shape(shape), 16);
            painter.fillPath(path, QColor(u"#3366cc"_qs));
            painter.strokePath(path, QPen(QColor(u"#202020"_qs), 1.5));
        }
        // The largest difference of a single colour channel over the whole picture. A mean would
        // hide a few wrong pixels at a corner or a seam among so many equal ones.
        int worst = 0;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QRgb a = drawn.pixel(x, y);
                const QRgb b = whole.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        // 24 of 255 steps leave room for different smoothing of the edges, while a misplaced
        // border or corner would differ far more.
        QVERIFY2(worst <= 24, qPrintable(u"largest difference %1"_qs.arg(worst)));
    }

    // A page background holds the picture of its ambiance only: the other look is not kept hidden.
    void pageBackgroundHoldsOnlyTheLookOfItsAmbiance() {
        VekMotion::setAnimationsDisabled(true);
        QVERIFY(harness->load(u"VekPage { anchors.fill: parent; title: \"Page\" }"_qs));
        const auto looks = [&] {
            // Gives two fixed places, the first for the glow and the second for the ambience, with
            // the place left blank if the item does not exist. The search goes by existence, so a
            // look that was only hidden would be found and fail the test.
            return QStringList{harness->find(u"vekAmbientGlow"_qs) ? u"glow"_qs : QString(),
                               harness->find(u"vekAmbience"_qs) ? u"ambience"_qs : QString()};
        };
        VekThemeController *controller = VekThemeController::instance();
        controller->setAppearance(VekAppearance::defaults().copyWith({.ambiance = VekAmbiance::subtle}));
        QTRY_COMPARE(looks(), (QStringList{u"glow"_qs, QString()}));
        controller->setAppearance(VekAppearance::defaults().copyWith({.ambiance = VekAmbiance::rich}));
        // The change from subtle to rich must bring the new look and remove the old one. The item
        // may go a little after the change, hence the repeated comparison.
        QTRY_COMPARE(looks(), (QStringList{QString(), u"ambience"_qs}));
    }

    void reducedMotionOpensDialogsAtOnce() {
        VekMotion::setAnimationsDisabled(true);
        QVERIFY(harness->load(uR"(
            Item {
                id: page
                objectName: "page"
                anchors.fill: parent
                function open() { VekOverlays.showDialog(page, { title: "Hi", actions: [{ label: "OK", value: 1 }] }, null) }
            })"_qs));
        QMetaObject::invokeMethod(harness->find(u"page"_qs), "open");
        QQuickItem *action = nullptr;
        QTRY_VERIFY((action = harness->find(u"vekDialogAction0"_qs)));
        // One round of pending events and no waiting, so an opening transition would still be on
        // its way when the values are read.
        QCoreApplication::processEvents();
        QObject *dialog = harness->window()->findChild<QObject *>(u"vekDialog"_qs);
        // The dialog is read as a plain QObject, since find() hands out items. Full opacity and
        // scale right away mean that it opened without a transition.
        QCOMPARE(dialog->property("opacity").toDouble(), 1.0);
        QCOMPARE(dialog->property("scale").toDouble(), 1.0);
    }
};

int main(int argc, char **argv) {
    // Runs before the application object is made. Keep this order, because Qt reads a number of
    // its settings just once, while that object is being constructed.
    prepareQmlTesting();
    QGuiApplication app(argc, argv);
    TestVekComponents test;
    // qExec() returns the number of failed tests, so the process ends with 0 only if none has
    // failed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_vek_components.moc"
