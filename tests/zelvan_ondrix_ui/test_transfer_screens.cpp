/*
 * Drives the transfer tab and the receive overlay through their states and saves a screenshot of
 * each, once per language and theme. Three real devices run in the test process: `device` owns the
 * screens, while `laptop` and `phone` act as its peers over loopback. The steps form one chain,
 * because each builds on the peers, staged items and settings left by the one before, so moving a
 * step changes the later pictures. Most steps first poll for the expected state, then wait a fixed
 * time and capture.
 */
#include "screen_scene.h"
#include "tests/support/coordinator_device.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QTest>

using namespace coordinator_device;

namespace {

// `tab` and `overlay` are object names, by which the test hands each its coordinator. The overlay
// is declared after the tab, so it is painted above it. `openSheet` exists so that C++ can reach
// the script call that opens the request sheet.
const QString screen = uR"(
    function openSheet(coordinator, requestId) {
        TransferOverlays.showIncomingRequestSheet(tab, coordinator, requestId, null)
        return true
    }
    TransferTab {
        id: tab
        objectName: "tab"
        anchors.fill: parent
        openWebDrop: function() {}
    }
    ReceiveCompletionOverlay {
        objectName: "overlay"
        anchors.fill: parent
    }
)"_qs;

// A transfer in flight from or to `peer`, `done` of 48 MiB so far.
TransferSession runningSession(const QString &id, TransferDirection direction, const PeerDevice &peer,
                               qint64 done) {
    constexpr qint64 total = 48LL * 1024 * 1024;
    // Both maps use the key "f1" and the same total, so the progress entry belongs to the one file
    // listed.
    OrderedMap<TransferFileMeta> files;
    files.insert(
        u"f1"_qs,
        TransferFileMeta({.id = u"f1"_qs, .fileName = u"假期照片 holiday-photos.zip"_qs, .size = total}));
    OrderedMap<FileTransferProgress> progress;
    progress.insert(u"f1"_qs, FileTransferProgress({.fileId = u"f1"_qs,
                                                    .fileName = u"假期照片 holiday-photos.zip"_qs,
                                                    .totalBytes = total,
                                                    .transferredBytes = done,
                                                    .state = FileTransferState::transferring}));
    // Speed and time left are fixed figures, not worked out from `done`, so they stay the same
    // however far the session has come.
    return TransferSession({.sessionId = id,
                            .direction = direction,
                            .peer = peer,
                            .status = TransferStatus::transferring,
                            .files = files,
                            .progressByFile = progress,
                            .startedAt = QDateTime::currentDateTimeUtc(),
                            .speedBytesPerSec = 6.5 * 1024 * 1024,
                            .etaSeconds = 5});
}

} // namespace

// `Q_OBJECT` in a source file needs the matching .moc include at the end of the file, or the class
// does not link.
class TestTransferScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row, so a QML warning is reported against the look that
    // raised it.
    void cleanup() { QmlHarness::verifyNoWarnings(); }

    void everyStateInEveryLook_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::newRow("en-light") << u"en"_qs << false;
        QTest::newRow("en-dark") << u"en"_qs << true;
        QTest::newRow("zh-light") << u"zh"_qs << false;
        QTest::newRow("zh-dark") << u"zh"_qs << true;
    }

    // Runs once per data row with fresh devices and a fresh scene, so nothing staged or paired
    // carries over between looks.
    void everyStateInEveryLook() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        useLook(language, dark);
        const QString look = language + (dark ? u"-dark"_qs : u"-light"_qs);
        Device device;
        Device laptop;
        Device phone;
        device.start();
        laptop.start();
        phone.start();
        device.setSettings({.alias = u"Studio 工作室"_qs});
        laptop.setSettings({.alias = u"Ada's laptop"_qs});
        phone.setSettings({.alias = u"张三的手机"_qs});

        UiScene scene;
        QVERIFY(scene.loadScene(screen, QSize(560, 1100)));
        scene.setCoordinator(u"tab"_qs, device.coordinator.get());
        scene.setCoordinator(u"overlay"_qs, device.coordinator.get());
        QTest::qWait(400);
        scene.screenshot(u"transfer-empty-"_qs + look);

        // Peers are added by loopback address and actual port, which needs both to have been
        // started already. The laptop goes in first and the phone second.
        for (Device *peer : {&laptop, &phone})
            QVERIFY(waitForTask(device.coordinator->probeAndAddPeer(
                u"127.0.0.1:%1"_qs.arg(peer->coordinator->selfDevice()->port()))));
        const QString folder = device.home() + u"/out"_qs;
        QDir().mkpath(folder);
        const QStringList names{u"report-2026.pdf"_qs, u"合同扫描件.jpg"_qs, u"song.mp3"_qs,
                                u"main.cpp"_qs,        u"archive.tar.gz"_qs, u"notes.md"_qs};
        QStringList paths;
        for (const QString &name : names) {
            // Each file holds its own name 200 times, so sizes differ: "song.mp3" is 8 bytes and
            // gives 1600, while the Chinese name takes 19 bytes in UTF-8 and gives 3800.
            test_files::write(folder + u'/' + name, name.toUtf8().repeated(200));
            paths << folder + u'/' + name;
        }
        waitForTask(device.coordinator->addFilesFromPaths(paths));
        device.coordinator->addTextItem(u"会议改到下午三点 The meeting moved to 3 pm"_qs);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 2);
        QTest::qWait(300);
        scene.screenshot(u"transfer-staged-"_qs + look);

        // Multi-select mode with one of the two devices picked.
        scene.click(scene.find(u"toggleMultiSelect"_qs));
        scene.click(scene.find(u"peerRow"_qs));
        QTRY_VERIFY(scene.find(u"sendParallel"_qs)->isVisible());
        // Sets the drag state directly, without a real drag, and puts it back after the picture so
        // that later ones are taken without it.
        scene.find(u"tab"_qs)->setProperty("dragging", true);
        QTest::qWait(300);
        scene.screenshot(u"transfer-multiselect-"_qs + look);
        scene.find(u"tab"_qs)->setProperty("dragging", false);
        scene.click(scene.find(u"toggleMultiSelect"_qs));

        // Running transfers, each with a curve that has had time to draw a few samples.
        const PeerDevice from = laptop.asPeer();
        const PeerDevice to = phone.asPeer();
        // The ids repeat on each pass, so the same two sessions move on. The receive goes 1, 4, 9,
        // 16, 25, 36 MiB and so speeds up; the send adds an even 3 MiB up to 18. Six waits of 520
        // ms give the curve about three seconds to collect its samples.
        for (int step = 1; step <= 6; ++step) {
            device.coordinator->upsertSession(
                runningSession(u"in-1"_qs, TransferDirection::receive, from, step * step * 1024 * 1024));
            device.coordinator->upsertSession(
                runningSession(u"out-1"_qs, TransferDirection::send, to, step * 3 * 1024 * 1024));
            QTest::qWait(520);
        }
        QVERIFY(scene.find(u"liveSpeedCurve"_qs)->property("sampleCount").toInt() >= 3);
        scene.screenshot(u"transfer-running-"_qs + look);

        // A send to two devices: one has taken it, the other still asks its user.
        for (const QString &id : {u"in-1"_qs, u"out-1"_qs})
            device.coordinator->cancelSession(id);
        // Only the laptop accepts by itself. The phone leaves its request open, which holds the
        // batch at 1/2 for the picture.
        laptop.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        // Started without waiting: the send cannot end before the phone's answer, which this same
        // function gives further down.
        const auto broadcast = startTask(device.coordinator->sendStagedToPeers(device.coordinator->peers()));
        QTRY_COMPARE_WITH_TIMEOUT(phone.coordinator->pendingRequests().size(), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(textOf(scene.find(u"batchSubtitle"_qs)).startsWith(u"1/2"_qs), 10000);
        QTest::qWait(1200);
        scene.screenshot(u"transfer-broadcast-"_qs + look);
        phone.coordinator->respondToIncoming(phone.coordinator->pendingIncoming()->id, false);
        QTRY_VERIFY_WITH_TIMEOUT(broadcast->done, 10000);
        laptop.setSettings({.autoAcceptMode = AutoAcceptMode::trustedOnly});

        // The own pairing code.
        scene.click(scene.find(u"myQrAction"_qs));
        // The item may not exist yet while polling, so it is looked up before its visibility is
        // read. The check after Escape accepts either a hidden or a removed item.
        QTRY_VERIFY(scene.find(u"qrCode"_qs) && scene.find(u"qrCode"_qs)->isVisible());
        QTest::qWait(500);
        scene.screenshot(u"own-qr-"_qs + look);
        QTest::keyClick(scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!scene.find(u"qrCode"_qs) || !scene.find(u"qrCode"_qs)->isVisible());

        // The incoming-request sheet over the tab.
        const auto asking = sendUntilAsked(laptop, device, u"今晚七点见 See you at seven"_qs);
        // The test opens the sheet itself, with the id of the request that is now waiting on
        // `device`.
        scene.call("openSheet", {QVariant::fromValue(device.coordinator.get()),
                                 device.coordinator->pendingIncoming()->id});
        QTRY_VERIFY(scene.find(u"incomingAccept"_qs) && scene.find(u"incomingAccept"_qs)->isVisible());
        QTest::qWait(500);
        scene.screenshot(u"incoming-sheet-"_qs + look);
        scene.click(scene.find(u"incomingAccept"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(asking->done, 10000);

        // The completion card after a receive of files.
        device.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        const QString sent = laptop.home() + u"/photos"_qs;
        QDir().mkpath(sent);
        test_files::write(sent + u"/IMG_0042.jpg"_qs, QByteArray(300000, 'a'));
        test_files::write(sent + u"/IMG_0043.jpg"_qs, QByteArray(200000, 'b'));
        waitForTask(
            laptop.coordinator->addFilesFromPaths({sent + u"/IMG_0042.jpg"_qs, sent + u"/IMG_0043.jpg"_qs}));
        const auto receiving = startTask(laptop.coordinator->sendStagedToPeer(device.asPeer(), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(receiving->done, 10000);
        QTRY_VERIFY(scene.find(u"receiveOutcomeCard"_qs)->isVisible());
        QTest::qWait(400);
        scene.screenshot(u"receive-overlay-"_qs + look);

        // A receiver that asks for its PIN.
        phone.setSettings({.requirePin = true, .pin = u"4821"_qs});
        // Something has to be staged, since a tap on a peer with nothing staged opens its actions
        // instead of sending.
        device.coordinator->addTextItem(u"PIN?"_qs);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 2);
        QQuickItem *list = scene.find(u"vekPageList"_qs);
        // Scrolls to the end so that the second row can be clicked: content 1500 high in a view of
        // 1100 gives an offset of 400.
        list->setProperty("contentY", list->property("contentHeight").toDouble() - list->height());
        // The second row is the phone, added after the laptop, and only the phone was set to
        // require a PIN.
        scene.click(scene.findAll(u"peerRow"_qs).at(1));
        QTRY_VERIFY_WITH_TIMEOUT(shown(scene, u"vekPromptInput0"_qs), 10000);
        QTest::qWait(500);
        scene.screenshot(u"pin-prompt-"_qs + look);
        QTest::keyClick(scene.window(), Qt::Key_Escape);
        // A failed check returns before this line, but each row sets its own look at the start.
        useLook(u"en"_qs, false);
    }
};

// Written out instead of using `QTEST_MAIN`, which builds the application itself and leaves no
// place for a call ahead of it.
int main(int argc, char **argv) {
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestTransferScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_transfer_screens.moc"
