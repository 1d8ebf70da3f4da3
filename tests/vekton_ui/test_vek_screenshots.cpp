/*
 * Renders QML scenes in different looks and saves one picture per data row. render_data pairs each
 * scene with a dark flag, an ambiance, a contrast flag and a window size; render puts these into
 * the VekThemeController singleton, loads the scene into a QmlHarness, lets it settle and saves it
 * under the row's tag. The singleton outlives each row, so cleanup puts it back before the next
 * one starts. A row passes when the scene loads, the picture is saved and the check in cleanup
 * holds.
 */
#include "qml_harness.h"
#include "tests/support/screenshots.h"
#include "vekton_ui/quick/theme_controller.h"

#include <QGuiApplication>
#include <QTest>

namespace {

// Every kind of component on one page, under a tab bar.
const QString gallery = uR"(
    VekAdaptiveScaffold {
        anchors.fill: parent
        destinations: [{ icon: "\u21C5", label: "Transfer", selected: "\u21F5" }, { icon: "\u2302", label: "Web Drop" },
                       { icon: "\u2630", label: "History" }, { icon: "\u2699", label: "设置" }]
        selectedIndex: 0
        selectDestination: function(i) {}
        VekPage {
            anchors.fill: parent
            title: "Components · 组件"
            maxWidth: 680
            bottomPadding: 32
            actions: [VekIconAction { icon: "\u21BB"; tooltip: "Refresh"; press: function() {} },
                      VekIconAction { icon: "\u2026"; tooltip: "More" }]
            Item { width: parent.width; height: 8 }
            Item {
                width: parent.width; height: hero.height
                VekHeroHeader { id: hero; x: 12; width: parent.width - 24; icon: "\u21C4"
                                title: "Ready to receive"; subtitle: "Visible as Ondrix-PC · 可被发现" }
            }
            VekSectionHeader { title: "Settings" }
            VekGroup {
                width: parent.width
                VekNavRow { icon: "\u270E"; title: "Device name"; value: "Ondrix-PC"; tap: function() {} }
                VekSwitchRow { icon: "\u2605"; title: "Keep in tray"; subtitle: "Receive while the window is closed"
                               value: true; change: function(v) {} }
                VekSelectRow { icon: "\u2691"; title: "Auto accept"; value: 1; cancelLabel: "Cancel"
                               options: [{ value: 0, label: "Off" }, { value: 1, label: "Trusted only" }]
                               change: function(v) {} }
                VekNavRow { icon: "\u2709"; title: "Disabled row"; value: "—" }
            }
            Item { width: parent.width; height: 12 }
            Flow {
                x: 12; width: parent.width - 24; spacing: 8
                VekButton { label: "Send"; icon: "\u2191"; press: function() {} }
                VekButton { label: "Secondary"; variant: VekButtonVariant.Secondary; press: function() {} }
                VekButton { label: "Plain"; variant: VekButtonVariant.Plain; press: function() {} }
                VekButton { label: "Delete"; variant: VekButtonVariant.Danger; press: function() {} }
                VekButton { label: "Loading"; loading: true; press: function() {} }
                VekButton { label: "Disabled" }
                VekButton { label: "Disabled secondary"; variant: VekButtonVariant.Secondary }
            }
            Item { width: parent.width; height: 12 }
            VekPillBar {
                x: 12; width: parent.width - 24
                options: [{ label: "All", value: 0, icon: "\u2605" }, { label: "Photos", value: 1 }, { label: "文档", value: 2 }]
                selected: [0]; select: function(v) {}
            }
            Item { width: parent.width; height: 12 }
            Column {
                x: 12; width: parent.width - 24; spacing: 8
                VekTextInput { width: parent.width; label: "PIN"; text: "1234"; obscure: true; helper: "Asked of every sender" }
                VekBanner { message: "Web Drop is running on port 53318"; tone: VekTone.Info; icon: "\u2139" }
                VekBanner { message: "传输失败：对方拒绝了请求"; tone: VekTone.Danger; icon: "\u26A0" }
                VekMessage { text: "Saved"; tone: VekTone.Success }
                Row {
                    spacing: 12
                    VekAvatar { name: "ada"; seed: 1 }
                    VekAvatar { name: "张三"; seed: -7 }
                    VekBadge { count: 120; VekIconBadge { icon: "\u2709"; size: 44 } }
                    VekBadge { dot: true; VekIconBadge { icon: "\u2706"; size: 44 } }
                    VekIconBadge { icon: "\u2601"; size: 44; color: Vek.tokens.success }
                    VekTag { anchors.verticalCenter: parent.verticalCenter; label: "Trusted"; icon: "\u2713" }
                    VekTag { anchors.verticalCenter: parent.verticalCenter; label: "Solid"; solid: true }
                }
                VekProgress { value: 0.62 }
                VekCard {
                    tap: function() {}
                    implicitHeight: 80
                    VekText { text: "A tappable card · 卡片"; role: Vek.theme.titleMedium }
                }
            }
        }
    })"_qs;

// The prompt is asked for in Component.onCompleted and the toast from a timer. The timer fires
// from the event loop, after the page is complete, so the toast is requested second and both are
// on screen together. The timer does not repeat, so one toast is shown. The second field has
// obscure set together with an initial text, so the picture shows how hidden input is drawn.
const QString overlays = uR"(
    Item {
        id: page
        anchors.fill: parent
        VekPage { anchors.fill: parent; title: "Overlays"
                  VekSectionHeader { title: "Behind the dialog" } }
        Component.onCompleted: {
            VekOverlays.showPrompt(page, { title: "Rename device", message: "Other devices see this name.",
                confirmLabel: "Save", cancelLabel: "Cancel",
                fields: [{ label: "Name", initial: "Ondrix-PC" }, { label: "PIN", obscure: true, initial: "9876" }] }, null)
        }
        Timer { running: true; interval: 1; onTriggered: VekToast.show(page, "Copied to the clipboard · 已复制") }
    })"_qs;

// The sheet opens as soon as the page is complete, without any input from the test. The first
// action is marked as selected and the others are not, so both looks appear in one picture, and
// the last label covers Chinese text.
const QString sheet = uR"(
    Item {
        id: page
        anchors.fill: parent
        VekPage { anchors.fill: parent; title: "Sheet" }
        Component.onCompleted: VekOverlays.showActionSheet(page, { title: "Sort history by", cancelLabel: "Cancel",
            actions: [{ label: "Newest first", value: 0, selected: true }, { label: "Largest first", value: 1 },
                      { label: "按名称", value: 2 }] }, null)
    })"_qs;

// A list in the middle of a refresh that never ends.
const QString refresh = uR"(
    VekPage {
        anchors.fill: parent
        title: "Tickets"
        body: Component {
            VekRefresh {
                id: refresher
                refresh: function() { return new Promise(function() {}) }
                ListView {
                    anchors.fill: parent
                    topMargin: 8
                    model: 12
                    delegate: VekNavRow { required property int index; icon: "\u2709"; title: "Ticket " + (index + 1)
                                          subtitle: "Waiting for an answer"; value: "Open"; tap: function() {} }
                }
                Component.onCompleted: start()
            }
        }
    })"_qs;

} // namespace

// QTest runs the private slots by name: render_data supplies the rows, render runs once for each
// of them, and cleanup runs after each run. Renaming one of these slots breaks that link.
class TestVekScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every row, also when a failed QVERIFY made render return early, so a row cannot
    // hand its theme on to the next. The harness is local to render and is already destroyed at
    // this point.
    void cleanup() {
        VekThemeController::instance()->setAppearance(VekAppearance::defaults());
        VekThemeController::instance()->setDark(false);
        // Kept here rather than at the end of render, so that it is reached after an early return
        // too. A failure counts against the row that has just run.
        QmlHarness::verifyNoWarnings();
    }

    // Six variants times three scenes give 18 rows, and the three single rows at the end make 21.
    // The order of the columns must match the order of the values streamed into each row.
    void render_data() {
        QTest::addColumn<bool>("dark");
        // The ambiance travels as an int. The rows therefore convert it with int(...) to match the
        // column's type, and render casts it back to VekAmbiance.
        QTest::addColumn<int>("ambiance");
        QTest::addColumn<bool>("highContrast");
        QTest::addColumn<QString>("scene");
        QTest::addColumn<QSize>("size");
        // The variants are a selection, not the full product of the three settings. High contrast
        // is paired with subtle in light mode and with vivid in dark mode.
        const QList<std::tuple<const char *, bool, VekAmbiance, bool>> variants{
            {"light-subtle", false, VekAmbiance::subtle, false},
            {"dark-subtle", true, VekAmbiance::subtle, false},
            {"light-rich", false, VekAmbiance::rich, false},
            {"dark-rich", true, VekAmbiance::rich, false},
            {"light-high-contrast", false, VekAmbiance::subtle, true},
            {"dark-high-contrast", true, VekAmbiance::vivid, true},
        };
        // addRow fills the name into the tag, so "dark-rich" gives "gallery-dark-rich". The tag
        // also names the saved picture, so it must stay unique across all rows.
        for (const auto &[name, dark, ambiance, high] : variants) {
            QTest::addRow("gallery-%s", name) << dark << int(ambiance) << high << gallery << QSize(560, 1180);
            QTest::addRow("overlays-%s", name)
                << dark << int(ambiance) << high << overlays << QSize(480, 640);
            QTest::addRow("sheet-%s", name) << dark << int(ambiance) << high << sheet << QSize(480, 640);
        }
        // The endless refresh is pictured in two looks only. Its promise never resolves, so the
        // indicator is still active when the picture is taken, however long the wait.
        QTest::addRow("refresh-light-subtle")
            << false << int(VekAmbiance::subtle) << false << refresh << QSize(480, 640);
        QTest::addRow("refresh-dark-rich")
            << true << int(VekAmbiance::rich) << false << refresh << QSize(480, 640);
        // The same gallery scene as above, but 900 wide instead of 560. That is past the width of
        // 720 where navigation changes from a tab bar to a rail.
        QTest::addRow("rail-light-vivid")
            << false << int(VekAmbiance::vivid) << false << gallery << QSize(900, 1180);
    }

    void render() {
        QFETCH(bool, dark);
        QFETCH(int, ambiance);
        QFETCH(bool, highContrast);
        QFETCH(QString, scene);
        QFETCH(QSize, size);
        // The theme is set before the scene is loaded, so the components are created with their
        // final colours and no change of theme is under way in the picture.
        VekThemeController::instance()->setDark(dark);
        // Starting from the defaults rather than the current appearance keeps the seed and the
        // other settings the same in every row.
        VekThemeController::instance()->setAppearance(VekAppearance::defaults().copyWith(
            {.highContrast = highContrast, .ambiance = static_cast<VekAmbiance>(ambiance)}));
        QmlHarness harness;
        // On failure QVERIFY returns from render, so no picture is saved of a scene that did not
        // load.
        QVERIFY(harness.load(scene, size));
        // qWait keeps the event loop running, which a plain sleep would not. Animations advance
        // during it, and the timer that shows the toast in the overlays scene gets to fire.
        QTest::qWait(450); // opening transitions end
        QVERIFY(saveScreenshot(harness.window(), QString::fromLatin1(QTest::currentDataTag())));
    }
};

// Written out instead of using QTEST_MAIN so that prepareQmlTesting runs before the
// QGuiApplication is constructed. Settings that the application reads at start-up have to be in
// place by then. The result of qExec becomes the exit code, so a failed row makes the process
// fail.
int main(int argc, char **argv) {
    prepareQmlTesting();
    QGuiApplication app(argc, argv);
    TestVekScreenshots test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_vek_screenshots.moc"
