/*
 * Works the Web Drop tab with simulated clicks and key presses in a loaded QML scene, then checks
 * the result in the tab's model, in the coordinator's server and in the answers to HTTP requests
 * made as a browser would. Nearly every test begins with show(), which builds a device and a scene
 * and joins the two; items are then found by name. Starting and stopping take time, so the tests
 * wait with QTRY_ macros before they rely on the server, the link or the activity rows. cleanup()
 * takes everything down and checks for QML warnings last.
 */
#include "screen_scene.h"
#include "tab_fixture.h"
#include "tests/support/test_files.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_ondrix/ui/webdrop/web_drop_tab_model.h"
#include "zelvan_transfer/engine/web_drop/web_drop_server.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace ondrix;
using namespace ondrix::ui;
using namespace std::chrono_literals;

namespace {

// The tab alone, filling whatever window size show() asks for. The history test loads a scene of
// its own because it needs two tabs.
const QString scene = u"WebDropTab { anchors.fill: parent }"_qs;

transfer::LanAddressInfo loopbackAddress(const char *address) {
    return {QHostAddress(QString::fromLatin1(address)), QHostAddress::Broadcast, 0};
}

} // namespace

// QTest runs init() and cleanup() around each test and, where a test has a _data table, around
// each row, so no row sees the device, scene or desktop of the row before it.
class TestWebDropTab : public QObject {
    Q_OBJECT

private:
    // The scene is given a plain pointer to this device's coordinator, so the device has to
    // outlive harness. Members are destroyed in reverse order, which keeps to that.
    std::unique_ptr<coordinator_device::Device> device;
    std::unique_ptr<UiScene> harness;
    // Takes the place of the file dialog and the clipboard: tests set nextFiles before a click and
    // read dialogsOpened and clipboard after it.
    std::unique_ptr<FakeDesktop> desktop;

    // Shows the tab over a coordinator with the given LAN addresses.
    void show(QList<transfer::LanAddressInfo> addresses = {}, bool start = true) {
        device = std::make_unique<coordinator_device::Device>(60s, QString(), std::move(addresses));
        // Staging items and switching modes work without start(). The link test also leaves it
        // out, to get a device with no address to show.
        if (start)
            device->start();
        harness = std::make_unique<UiScene>();
        QVERIFY(harness->loadScene(scene, QSize(480, 1400)));
        // Comes after loadScene() because the tab is looked up by name and exists only once the
        // scene is loaded.
        harness->setCoordinator(u"webDropTab"_qs, device->coordinator.get());
    }

    QQuickItem *tab() const { return harness->find(u"webDropTab"_qs); }
    // Read from the tab on each call, so no pointer is kept from a scene that has been replaced.
    WebDropTabModel *model() const { return tab()->property("model").value<WebDropTabModel *>(); }
    QQuickItem *item(const QString &name) const { return harness->find(name); }
    // A missing item and a hidden one both count as not shown. isVisible() also depends on the
    // ancestors, so an item inside a hidden section is not shown either.
    bool shown(const QString &name) const { return item(name) && item(name)->isVisible(); }
    QString toast() const {
        QQuickItem *text = harness->find(u"vekToastText"_qs);
        return text ? text->property("text").toString() : QString();
    }
    // Null while no Web Drop runs, so the tests also use it to ask whether a start went through.
    const transfer::WebDropServer *server() const { return device->coordinator->webDropServer(); }

    // The click has to land on the switch inside the row, which findChild() finds at any depth.
    void clickPinSwitch() {
        harness->click(item(u"webDropRequirePin"_qs)->findChild<QQuickItem *>(u"vekSwitchRowSwitch"_qs));
    }
    // The keys go to the window, not to the field, so the click must come first to move the focus
    // there. While the field is disabled the typed text does not reach the model's PIN, which the
    // locking test relies on.
    void typePin(const QString &text) {
        QQuickItem *field = item(u"webDropPin"_qs)->findChild<QQuickItem *>(u"vekTextInputField"_qs);
        harness->click(field);
        typeText(harness->window(), text);
    }

private Q_SLOTS:
    // The language is shared by the whole process and the Chinese summary row changes it, so it is
    // put back to English before each row.
    void init() {
        UiLanguage::set(lookupAppLocalizations(QLocale(u"en"_qs)));
        desktop = std::make_unique<FakeDesktop>();
    }

    // The scene goes first because it points into the device. The warnings are checked last so
    // that those raised during the teardown count too.
    void cleanup() {
        harness.reset();
        device.reset();
        desktop.reset();
        QmlHarness::verifyNoWarnings();
    }

    // Sizes are UTF-8 bytes, not characters: "hello" and "hi" give 5 + 2 = 7 B, while the single
    // character 你 gives 3 B. One item takes the singular "item", none takes the plural.
    void selectionSummaryCountsTheStagedItems_data() {
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("summary");
        QTest::newRow("nothing staged") << false << QStringList() << u"Selected 0 items · 0 B"_qs;
        QTest::newRow("one item") << false << QStringList{u"hello"_qs} << u"Selected 1 item · 5 B"_qs;
        QTest::newRow("two items") << false << QStringList{u"hello"_qs, u"hi"_qs}
                                   << u"Selected 2 items · 7 B"_qs;
        QTest::newRow("Chinese") << true << QStringList{u"你"_qs} << u"已选择 1 项 · 3 B"_qs;
    }

    void selectionSummaryCountsTheStagedItems() {
        QFETCH(bool, chinese);
        QFETCH(QStringList, texts);
        QFETCH(QString, summary);
        // Has to happen before show(), so that the scene is built with the Chinese texts in place.
        if (chinese)
            UiLanguage::set(lookupAppLocalizations(QLocale(u"zh"_qs)));
        show({}, false);
        for (const QString &text : texts)
            device->coordinator->addTextItem(text);
        // Compared without a wait: a staged text must be in the summary by the time addTextItem()
        // returns. Files chosen in the dialog need QTRY_COMPARE instead.
        QCOMPARE(item(u"webDropSummary"_qs)->property("text").toString(), summary);
        QVERIFY(shown(u"webDropChooseFiles"_qs));
    }

    // b.txt is chosen before a.txt, so staging that sorted by name would fail here. Both files
    // hold five bytes, hence the 10 B in the summary.
    void chosenFilesAreStagedInDialogOrder() {
        show({}, false);
        QTemporaryDir folder;
        for (const char *name : {"b.txt", "a.txt"})
            test_files::write(folder.filePath(QString::fromLatin1(name)), "12345");
        // A cancelled dialog stages nothing.
        harness->click(item(u"webDropChooseFiles"_qs));
        // Shows that the dialog did open; without this, a button that did nothing would look the
        // same as a cancelled dialog.
        QCOMPARE(desktop->dialogsOpened, 1);
        QVERIFY(device->coordinator->stagedItems().isEmpty());
        desktop->nextFiles = {folder.filePath(u"b.txt"_qs), folder.filePath(u"a.txt"_qs)};
        harness->click(item(u"webDropChooseFiles"_qs));
        // Files are staged some time after the click. The wait also protects the next line, as
        // first() must not be called on an empty list.
        QTRY_COMPARE(device->coordinator->stagedItems().size(), 2);
        QCOMPARE(device->coordinator->stagedItems().first().fileName(), u"b.txt"_qs);
        QTRY_COMPARE(item(u"webDropSummary"_qs)->property("text").toString(), u"Selected 2 items · 10 B"_qs);
    }

    // vekPill1 chooses receiving and vekPill0 sending. The way back is tested too, so the
    // selection must be hidden by the mode and not lost.
    void receiveModeHasNoSelection() {
        show({}, false);
        harness->click(item(u"vekPill1"_qs));
        QCOMPARE(model()->mode(), int(WebDropTabModel::ReceiveFromBrowser));
        QVERIFY(!shown(u"webDropSelection"_qs));
        QVERIFY(!shown(u"webDropChooseFiles"_qs));
        harness->click(item(u"vekPill0"_qs));
        QVERIFY(shown(u"webDropChooseFiles"_qs));
    }

    // The PIN is trimmed at its ends and counted in characters; what is inside stays.
    void pinNeedsFourCharactersAfterTrimming_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("starts");
        // accepted is the PIN the server must take, refused a near miss it must turn away. Both
        // stay empty in the row where no server starts.
        QTest::addColumn<QByteArray>("accepted");
        QTest::addColumn<QByteArray>("refused");
        // The inner space is the fourth character. If it were dropped, the PIN would be 123, too
        // short to start and equal to the refused value.
        QTest::newRow("inner space kept") << u"12 3"_qs << true << QByteArray("12 3") << QByteArray("123");
        // Five characters are typed but three are left after trimming, so a count taken before
        // trimming would wrongly start the server.
        QTest::newRow("outer spaces trimmed") << u" 123 "_qs << false << QByteArray() << QByteArray();
        QTest::newRow("spaces around four")
            << u"  4567 "_qs << true << QByteArray("4567") << QByteArray("456");
    }

    void pinNeedsFourCharactersAfterTrimming() {
        QFETCH(QString, typed);
        QFETCH(bool, starts);
        QFETCH(QByteArray, accepted);
        QFETCH(QByteArray, refused);
        show();
        clickPinSwitch();
        QVERIFY(model()->requirePin());
        QVERIFY(shown(u"webDropPin"_qs));
        // The switch that takes the keyboard focus carries the row's title for a screen reader.
        QAccessible::setActive(true);
        QAccessibleInterface *pinSwitch = QAccessible::queryAccessibleInterface(
            item(u"webDropRequirePin"_qs)->findChild<QQuickItem *>(u"vekSwitchRowSwitch"_qs));
        QVERIFY(pinSwitch);
        QCOMPARE(pinSwitch->text(QAccessible::Name), u"Require PIN for access"_qs);
        QQuickItem *eye = item(u"webDropPin"_qs)->findChild<QQuickItem *>(u"vekTextInputEye"_qs);
        QCOMPARE(eye->property("tooltip").toString(), u"Show PIN"_qs);
        typePin(typed);
        // The model keeps the text exactly as typed, outer spaces included. Trimming shows only in
        // the length check and in what the server accepts.
        QCOMPARE(model()->pin(), typed);
        harness->click(item(u"webDropToggle"_qs));
        // A refusal is complete within the click, so the missing server and the toast are checked
        // without waiting.
        if (!starts) {
            QVERIFY(!server());
            QCOMPARE(toast(), u"Enter a PIN with at least 4 characters"_qs);
            return;
        }
        QTRY_VERIFY(server());
        const QUrl files(model()->link() + u"/api/files"_qs);
        // The same address is asked three times: with the right PIN, with the near miss and with
        // no PIN header at all. Only the first may get 200.
        QCOMPARE(browserRequest("GET", files, {{"x-pin", accepted}}), 200);
        QCOMPARE(browserRequest("GET", files, {{"x-pin", refused}}), 401);
        QCOMPARE(browserRequest("GET", files), 401);
    }

    void controlsThatShapeTheServerAreLockedWhileRunning() {
        show();
        clickPinSwitch();
        typePin(u"2468"_qs);
        harness->click(item(u"webDropToggle"_qs));
        QTRY_VERIFY(model()->running());
        QCOMPARE(item(u"webDropToggle"_qs)->property("label").toString(), u"Stop Web Drop"_qs);

        // Each of these four actions would leave a trace if it got through: another mode, an
        // opened dialog, the PIN switched off or a changed PIN. The comparisons below look for
        // each trace in turn.
        harness->click(item(u"vekPill1"_qs));
        harness->click(item(u"webDropChooseFiles"_qs));
        clickPinSwitch();
        typePin(u"99"_qs);
        QCOMPARE(model()->mode(), int(WebDropTabModel::SendToBrowser));
        QCOMPARE(desktop->dialogsOpened, 0);
        QVERIFY(model()->requirePin());
        QCOMPARE(model()->pin(), u"2468"_qs);
        QVERIFY(!item(u"webDropPin"_qs)->isEnabled());

        // Stopping is always possible; then every choice is open again and kept as it was.
        harness->click(item(u"webDropToggle"_qs));
        QTRY_VERIFY(!model()->running());
        QVERIFY(!server());
        QCOMPARE(item(u"webDropToggle"_qs)->property("label").toString(), u"Start Web Drop"_qs);
        QVERIFY(item(u"webDropPin"_qs)->isEnabled());
        QCOMPARE(model()->pin(), u"2468"_qs);
        harness->click(item(u"vekPill1"_qs));
        QCOMPARE(model()->mode(), int(WebDropTabModel::ReceiveFromBrowser));
    }

    // The keyboard alone chooses the direction and starts and stops the server.
    void keyboardAloneRunsTheTab() {
        show();
        // Presses Tab until the named item has the focus and tells whether it got there. An item
        // that already has it needs no press; the limit of 30 ends the loop for one that Tab
        // cannot reach.
        const auto tabTo = [&](const QString &name) {
            for (int presses = 0; presses < 30 && !item(name)->hasActiveFocus(); ++presses)
                QTest::keyClick(harness->window(), Qt::Key_Tab);
            return item(name)->hasActiveFocus();
        };
        QVERIFY(tabTo(u"vekPill1"_qs));
        QTest::keyClick(harness->window(), Qt::Key_Space);
        QCOMPARE(model()->mode(), int(WebDropTabModel::ReceiveFromBrowser));
        QVERIFY(tabTo(u"webDropToggle"_qs));
        // Return starts the server here and Space stops it below, so both keys are tried on the
        // same button.
        QTest::keyClick(harness->window(), Qt::Key_Return);
        QTRY_VERIFY(model()->running());
        // While it runs the pills are out of the Tab order; the stop button is not.
        QVERIFY(!item(u"vekPill0"_qs)->activeFocusOnTab());
        QVERIFY(tabTo(u"webDropToggle"_qs));
        QTest::keyClick(harness->window(), Qt::Key_Space);
        QTRY_VERIFY(!model()->running());
    }

    void linkUsesTheFirstLanAddressElseTheOwnAddress_data() {
        QTest::addColumn<QList<transfer::LanAddressInfo>>("addresses");
        QTest::addColumn<bool>("started");
        // An empty host means that no link is expected.
        QTest::addColumn<QString>("host");
        QTest::newRow("first LAN address")
            << QList{loopbackAddress("127.0.0.9"), loopbackAddress("127.0.0.8")} << true << u"127.0.0.9"_qs;
        QTest::newRow("own address without a LAN address")
            << QList<transfer::LanAddressInfo>() << true << u"127.0.0.1"_qs;
        QTest::newRow("no own device yet") << QList<transfer::LanAddressInfo>() << false << QString();
    }

    void linkUsesTheFirstLanAddressElseTheOwnAddress() {
        QFETCH(QList<transfer::LanAddressInfo>, addresses);
        QFETCH(bool, started);
        QFETCH(QString, host);
        show(addresses, started);
        QVERIFY(!shown(u"webDropLinkSection"_qs));
        harness->click(item(u"webDropToggle"_qs));
        QTRY_VERIFY(shown(u"webDropLinkSection"_qs));
        // The port is known only once the server runs, so the expected link comes from the server
        // itself. The host is then checked separately, up to the colon before the port.
        const QString expected = host.isEmpty() ? QString() : server()->urlFor(host).toString();
        if (!host.isEmpty())
            QVERIFY(expected.startsWith(u"http://"_qs + host + u':'));
        QCOMPARE(item(u"webDropLink"_qs)->property("text").toString(), expected);
        QCOMPARE(item(u"webDropQr"_qs)->property("data").toString(), expected);

        harness->click(item(u"webDropCopyLink"_qs));
        if (!host.isEmpty()) {
            QCOMPARE(desktop->clipboard, expected);
            QCOMPARE(toast(), u"Link copied"_qs);
        }
    }

    // Every text has its own length, so the number in a row tells which request made it. Of the
    // lengths 1 to 25 the newest twenty are 25 down to 6.
    void activityShowsTheNewestTwentyLines() {
        show();
        harness->click(item(u"vekPill1"_qs));
        harness->click(item(u"webDropToggle"_qs));
        QTRY_VERIFY(server());
        // The section stays hidden until there is something to list.
        QVERIFY(!shown(u"webDropActivity"_qs));
        const QUrl text(model()->link() + u"/text"_qs);
        for (int length = 1; length <= 25; ++length)
            QCOMPARE(browserRequest("POST", text, {}, QByteArray(length, 'a')), 200);
        QTRY_COMPARE(harness->findAll(u"webDropActivityRow"_qs).size(), 20);
        QVERIFY(shown(u"webDropActivity"_qs));
        QStringList titles;
        for (QQuickItem *row : harness->findAll(u"webDropActivityRow"_qs))
            titles << row->property("line").toString();
        // The lines are Chinese although init() chose English: activity text does not follow the
        // interface language.
        QCOMPARE(titles.first(), u"收到文本 · 25 字"_qs);
        QCOMPARE(titles.last(), u"收到文本 · 6 字"_qs);
        // Rows in the order of the column, newest on top.
        QList<QQuickItem *> rows = harness->findAll(u"webDropActivityRow"_qs);
        QVERIFY(rows.first()->y() < rows.last()->y());
    }

    // A browser's upload into a Web Drop started from the tab reaches the activity list and the history.
    void browserUploadAppearsInActivityAndHistory() {
        // show() loads the Web Drop tab alone, so this test builds its own scene and gives both
        // tabs the same coordinator. That shared coordinator is how an upload in one tab reaches
        // the list in the other.
        device = std::make_unique<coordinator_device::Device>();
        device->start();
        harness = std::make_unique<UiScene>();
        QVERIFY(harness->loadScene(uR"(
            Row {
                anchors.fill: parent
                WebDropTab { width: parent.width / 2; height: parent.height }
                HistoryTab { width: parent.width / 2; height: parent.height }
            })"_qs,
                                   QSize(960, 1200)));
        harness->setCoordinator(u"webDropTab"_qs, device->coordinator.get());
        harness->setCoordinator(u"historyTab"_qs, device->coordinator.get());
        harness->click(item(u"vekPill1"_qs));
        harness->click(item(u"webDropToggle"_qs));
        QTRY_VERIFY(shown(u"webDropLinkSection"_qs));
        const QString link = item(u"webDropLink"_qs)->property("text").toString();
        // No LAN address was given to the device, so the link falls back to its own address.
        QVERIFY(link.startsWith(u"http://127.0.0.1:"_qs));

        const QByteArray content(3000, 'z');
        // The file name travels percent-encoded in a header: report%20v2.pdf must arrive as
        // "report v2.pdf" in the activity, the history and the save folder.
        QCOMPARE(
            browserRequest("POST", QUrl(link + u"/upload"_qs), {{"x-file-name", "report%20v2.pdf"}}, content),
            200);
        QTRY_COMPARE(harness->findAll(u"webDropActivityRow"_qs).size(), 1);
        QCOMPARE(harness->findAll(u"webDropActivityRow"_qs).first()->property("line").toString(),
                 u"收到文件 report v2.pdf · 3000 B"_qs);
        QTRY_COMPARE(harness->findAll(u"historyRow"_qs).size(), 1);
        QQuickItem *row = harness->findAll(u"historyRow"_qs).first();
        QCOMPARE(row->property("title").toString(), u"report v2.pdf"_qs);
        // The history rounds the size, 3000 / 1024 = 2.93 giving 2.9 KB, where the activity line
        // shows plain bytes. Only the start is compared; the text after the last dot is left open.
        QVERIFY(row->property("subtitle").toString().startsWith(u"浏览器 · 1 item · 2.9 KB · "_qs));
        QCOMPARE(QFile(device->saveDir() + u"/report v2.pdf"_qs).size(), content.size());
    }

    void aFailedStartShowsTheClassifiedError() {
        show();
        // A save folder that cannot be made: its parent is a file.
        QFile blocker(device->home() + u"/blocker"_qs);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The change of settings is a task and has to be finished before the start, or the server
        // could still use the old folder. copyWith() names saveDir alone, so the other settings
        // are carried over.
        waitForTask(device->coordinator->updateSettings(
            device->coordinator->settings().copyWith({.saveDir = blocker.fileName() + u"/inside"_qs})));
        harness->click(item(u"vekPill1"_qs));
        harness->click(item(u"webDropToggle"_qs));
        QTRY_COMPARE(toast(), humanTransferError(UiLanguage::texts(), TransferErrorKind::diskWrite));
        QVERIFY(!model()->running());
        QVERIFY(!model()->busy());
        // The button works again.
        QVERIFY(item(u"webDropToggle"_qs)->property("interactive").toBool());
    }
};

// Written out in place of QTEST_MAIN so that prepareQmlTesting() can run before the application
// object exists.
int main(int argc, char **argv) {
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestWebDropTab test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_web_drop_tab.moc"
