/*
 * Drives the update page the way a user does: a settings row is loaded into a QML harness and
 * clicked, and the items of the opened page are read back by name. A check passes from Checking to
 * one of Latest, Available or Failed, which stageOf reads from the item on show. Each test fills
 * currentConfig before it loads its scene, because the scene takes its configuration from there.
 * The default locale and the dark theme are shared by the whole process, so cleanup puts both
 * back.
 */
#include "tests/support/quick_items.h"
#include "tests/support/refused_port.h"
#include "tests/support/screenshots.h"
#include "tests/support/service_bridge.h"
#include "tests/support/service_tls.h"
#include "tests/vekton_ui/qml_harness.h"
#include "tests/zelvan_update/update_service.h"
#include "vekton_ui/quick/theme_controller.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML plugins have to be referenced from the program; otherwise the linker may
// drop them and the imports of the scenes fail.
Q_IMPORT_QML_PLUGIN(Zelvan_UpdatePlugin)
Q_IMPORT_QML_PLUGIN(Zelvan_PagesPlugin)

namespace {

// What the scenes read as Service.config: the update configuration of the current test.
ZelvanUpdateConfig currentConfig;

const QString imports = u"import Zelvan.Update\nimport Test\n"_qs;

// The settings row, whose tap pushes the page, as the settings tab shows it.
const QString settingsRow = uR"(
    Column {
        anchors.fill: parent
        ZelvanUpdateNavRow { width: parent.width; title: "About & Updates"; config: Service.config }
    })"_qs;

// A missing item gives "<missing>" rather than an empty text, so a comparison with an empty string
// also proves that the item exists.
QString text(QQuickItem *item) {
    return item ? item->property("text").toString() : u"<missing>"_qs;
}

// Appends each stage to "zelvanUpdate" and returns the first whose item is shown, so "Latest"
// looks for zelvanUpdateLatest. The result is "none" when no stage is shown, as before the page
// opens.
QString stageOf(const QmlHarness &harness) {
    for (const char *stage : {"Checking", "Latest", "Available", "Failed"}) {
        if (shown(harness.find(u"zelvanUpdate"_qs + QString::fromLatin1(stage))))
            return QString::fromLatin1(stage);
    }
    return u"none"_qs;
}

} // namespace

class TestUpdatePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The lambda reads currentConfig when it is called, not when it is registered, so one
        // registration serves every test.
        ServiceBridge::registerInQml([] { return QVariant::fromValue(currentConfig); });
    }

    // Runs after every test function and every data row, also after a failed one, so no locale or
    // theme leaks into the next. The last call makes QML warnings fail the test that caused them.
    void cleanup() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        VekThemeController::instance()->setDark(false);
        QmlHarness::verifyNoWarnings();
    }

    void cleanupTestCase() { service_tls::endNetworkClients(); }

    void rowShowsTheVersionAndOpensThePage() {
        FakeService service;
        update_service::serveRelease(service);
        currentConfig = update_service::config(service.baseUrl());
        QmlHarness harness;
        QVERIFY(harness.load(settingsRow, QSize(480, 640), imports));
        QQuickItem *row = harness.find(u"zelvanUpdateNavRow"_qs);
        QCOMPARE(row->property("value").toString(), u"0.2.1"_qs);
        QVERIFY(!harness.find(u"zelvanUpdatePage"_qs));

        harness.click(row);
        // The answer arrives through the event loop, so the stage is polled instead of compared
        // once.
        QTRY_COMPARE(stageOf(harness), u"Available"_qs);
        QVERIFY(shown(harness.find(u"zelvanUpdateNewTag"_qs)));
        QCOMPARE(harness.find(u"zelvanUpdateNewTag"_qs)->property("label").toString(), u"v0.3.0"_qs);
        // The English notes are expected because main and cleanup set the default locale to US
        // English.
        QCOMPARE(text(harness.find(u"zelvanUpdateNotes"_qs)),
                 u"Faster transfers to several devices at once.\nWeb Drop remembers the last mode."_qs);
        // The fixture's size of 24641536 bytes divided by 1048576 gives 23.5.
        QCOMPARE(text(harness.find(u"zelvanUpdateDetails"_qs)), u"2025-01-02  ·  Size 23.5 MB"_qs);
        QQuickItem *download = harness.find(u"zelvanUpdateDownload"_qs);
        QCOMPARE(download->property("label").toString(), u"Checking for updates…"_qs);
        QVERIFY(!download->property("interactive").toBool());

        // Esc leaves the page; opening it again checks again.
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        // The page may stay for a while after the key press, so its removal is polled before the
        // row is clicked again.
        QTRY_VERIFY(!harness.find(u"zelvanUpdatePage"_qs));
        harness.click(row);
        QTRY_COMPARE(stageOf(harness), u"Available"_qs);
        // Two checks of two requests each, latest.json and the manifest; a result kept from the
        // first visit would leave the count at 2.
        QCOMPARE(service.requests().size(), 4);
    }

    void stages_data() {
        // The address is a symbolic word because the real ports are known only once the test runs;
        // stages() turns it into a URL. Rows that never reach the service leave the body empty and
        // the status 0.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("latest");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("message");
        QTest::newRow("up to date") << u"service"_qs << QByteArray(R"({"version":"0.2.1"})") << 200
                                    << u"Latest"_qs << QString();
        // "0.3" has two parts where the other versions have three. It leads to Latest with no
        // error text, although it might look newer than 0.2.1.
        QTest::newRow("wrong shape counts as up to date")
            << u"service"_qs << QByteArray(R"({"version":"0.3"})") << 200 << u"Latest"_qs << QString();
        // An error from a service that answered gets the general text, while the rows below, where
        // no service could be reached, get the network text.
        QTest::newRow("latest missing") << u"service"_qs << QByteArray("{}") << 404 << u"Failed"_qs
                                        << u"Update check failed, please try again"_qs;
        QTest::newRow("refused connection") << u"refused"_qs << QByteArray() << 0 << u"Failed"_qs
                                            << u"Network unreachable, please try again"_qs;
        QTest::newRow("no address") << QString() << QByteArray() << 0 << u"Failed"_qs
                                    << u"Network unreachable, please try again"_qs;
    }

    void stages() {
        QFETCH(QString, address);
        QFETCH(QByteArray, latest);
        QFETCH(int, status);
        QFETCH(QString, stage);
        QFETCH(QString, message);
        FakeService service;
        // The manifest has no route, since no row names a usable newer version.
        service.setRoute("/releases/zelvan-ondrix/latest.json", {.status = status, .body = latest});
        const RefusedPort refused;
        currentConfig =
            update_service::config(address == u"service"   ? service.baseUrl()
                                   : address == u"refused" ? u"http://127.0.0.1:%1"_qs.arg(refused.port())
                                                           : QString());
        QmlHarness harness;
        QVERIFY(harness.load(settingsRow, QSize(480, 640), imports));
        harness.click(harness.find(u"zelvanUpdateNavRow"_qs));
        // Without an address the check fails at once; every other check is seen running first.
        if (!address.isEmpty())
            QCOMPARE(stageOf(harness), u"Checking"_qs);
        QTRY_COMPARE(stageOf(harness), stage);
        // For the Latest rows the expected message is a null string, which compares equal to an
        // empty text; the error item must therefore exist there too.
        QCOMPARE(text(harness.find(u"zelvanUpdateError"_qs)), message);
        QVERIFY(!shown(harness.find(u"zelvanUpdateNewTag"_qs)));
    }

    void retryChecksAgain() {
        FakeService service;
        service.setRoute("/releases/zelvan-ondrix/latest.json", {.status = 500, .body = "{}"});
        currentConfig = update_service::config(service.baseUrl());
        QmlHarness harness;
        QVERIFY(harness.load(settingsRow, QSize(480, 640), imports));
        harness.click(harness.find(u"zelvanUpdateNavRow"_qs));
        QTRY_COMPARE(stageOf(harness), u"Failed"_qs);

        // Replaces the failing route while the page stays open, so only the retry can see the
        // release.
        update_service::serveRelease(service);
        harness.click(harness.find(u"zelvanUpdateRetry"_qs));
        // Compared without polling: the page must be back in Checking by the time the click
        // returns.
        QCOMPARE(stageOf(harness), u"Checking"_qs);
        QTRY_COMPARE(stageOf(harness), u"Available"_qs);
        // One request for the failed check, then latest.json and the manifest for the retry.
        QCOMPARE(service.requests().size(), 3);
    }

    void chineseNotesFollowTheLocale() {
        // Set before the scene loads, so that its texts and the choice of the notes both start out
        // in Chinese.
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        FakeService service;
        update_service::serveRelease(service);
        currentConfig = update_service::config(service.baseUrl());
        QmlHarness harness;
        QVERIFY(harness.load(settingsRow, QSize(480, 640), imports));
        harness.click(harness.find(u"zelvanUpdateNavRow"_qs));
        QTRY_COMPARE(stageOf(harness), u"Available"_qs);
        QCOMPARE(text(harness.find(u"zelvanUpdateWhatsNew"_qs)), u"更新内容"_qs);
        QCOMPARE(text(harness.find(u"zelvanUpdateNotes"_qs)),
                 u"多设备同时发送更快。\nWeb Drop 会记住上次的模式。"_qs);
        QCOMPARE(text(harness.find(u"zelvanUpdateDetails"_qs)), u"2025-01-02  ·  大小 23.5 MB"_qs);
    }

    void leavingDuringACheckDropsItsAnswer() {
        FakeService service;
        // The service holds back even the response head, so the check cannot finish while the page
        // is open.
        service.setReply({.stall = FakeService::Stall::beforeHead});
        currentConfig = update_service::config(service.baseUrl());
        QmlHarness harness;
        QVERIFY(harness.load(settingsRow, QSize(480, 640), imports));
        harness.click(harness.find(u"zelvanUpdateNavRow"_qs));
        // Waits until the request has arrived, so that Esc interrupts a check that is really under
        // way.
        QTRY_COMPARE(service.requests().size(), 1);
        QTest::keyClick(harness.window(), Qt::Key_Escape);
        // The harness is declared after the service and so is destroyed first, with the request
        // still unanswered. A QML warning raised by that makes cleanup fail the test.
        QTRY_VERIFY(!harness.find(u"zelvanUpdatePage"_qs));
    }

    void screenshots_data() { addLookRows("update", "stage", {"checking", "latest", "available", "failed"}); }

    void screenshots() {
        QFETCH(QString, stage);
        QFETCH(bool, dark);
        QFETCH(bool, chinese);
        if (chinese)
            QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
        VekThemeController::instance()->setDark(dark);
        FakeService service;
        // Each stage is forced by the service: a stalled reply keeps Checking on screen, 0.2.1
        // equals the current version, and the fixtures offer 0.3.0. "failed" needs no reply,
        // because its address is left empty below.
        if (stage == u"checking")
            service.setReply({.stall = FakeService::Stall::beforeHead});
        else if (stage == u"latest")
            service.setRoute("/releases/zelvan-ondrix/latest.json", R"({"version":"0.2.1"})");
        else if (stage == u"available")
            update_service::serveRelease(service);
        currentConfig = update_service::config(stage == u"failed" ? QString() : service.baseUrl());
        QmlHarness harness;
        QVERIFY(harness.load(settingsRow, QSize(480, 640), imports));
        harness.click(harness.find(u"zelvanUpdateNavRow"_qs));
        // Turns the row's "checking" into "Checking", the spelling stageOf returns.
        const QString expected = stage.front().toUpper() + stage.mid(1);
        QTRY_COMPARE(stageOf(harness), expected);
        // The page has slid into its place.
        QTRY_COMPARE(harness.find(u"zelvanRoute"_qs)->property("offset").toDouble(), 0.0);
        // The window is 480 by 640, so this point lies just inside its bottom right corner.
        QTest::mouseMove(harness.window(), QPoint(470, 630)); // no tooltip where the tap was
        QTest::qWait(300);
        // The tag of the data row names the picture, so the tags must stay unique.
        QVERIFY(saveScreenshot(harness.window(), QString::fromLatin1(QTest::currentDataTag())));
    }
};

int main(int argc, char **argv) {
    // Comes before the application object is built, so it can affect how that object starts.
    prepareQmlTesting();
    QGuiApplication app(argc, argv);
    // cleanup runs only after a test, so the first one needs the locale set here.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestUpdatePage test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_update_page.moc"
