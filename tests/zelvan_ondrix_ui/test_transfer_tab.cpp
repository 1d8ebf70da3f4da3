/*
 * Tests the transfer tab by clicking and typing in a loaded scene, then checking both what it
 * shows and what the coordinators behind it hold. Each test builds its own devices, which talk to
 * each other over loopback, and adds peers by probing their ports. Two helpers stand in for the
 * outside: one plays a sender that makes its requests by hand, the other replaces the desktop's
 * file pickers and clipboard. Results arrive through the event loop, so checks poll with a time
 * limit; where nothing further may happen, a test waits a while and checks again. Expected texts
 * are English, so a test that switches language has to switch back.
 */
#include "screen_scene.h"
#include "tests/support/coordinator_device.h"
#include "tests/support/fake_clock.h"
#include "tests/support/http_client_call.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_files.h"
#include "zelvan_ondrix/ui/common/desktop_services.h"
#include "zelvan_ondrix/ui/common/qr_code_item.h"
#include "zelvan_scan/image_file_dialog.h"
#include "zelvan_transfer/core/pairing/share_target.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>

using namespace coordinator_device;

namespace {

// The callback only records that it was called, so the tab needs no real web drop screen behind
// it.
const QString tabScene = uR"(
    TransferTab {
        objectName: "tab"
        anchors.fill: parent
        openWebDrop: function() { probe.record("webDrop") }
    }
)"_qs;

// Types `text` into the open prompt's first field and confirms it.
void answerPrompt(UiScene &scene, const QString &text) {
    // A failed `QVERIFY` returns from this helper only; the calling test is marked as failed but
    // runs on. The text is set as a property, so this does not exercise key input.
    QQuickItem *input = scene.find(u"vekPromptInput0"_qs);
    QVERIFY(input);
    input->setProperty("text", text);
    scene.click(scene.find(u"vekDialogAction1"_qs));
}

// Loads the tab with the device's coordinator.
bool openTab(UiScene &scene, Device &device, QSize size = QSize(600, 1400)) {
    // Returns a bool so that the caller can stop with its own `QVERIFY`. The device need not be
    // started yet: the tab also has a state for a coordinator without an identity.
    if (!scene.loadScene(tabScene, size))
        return false;
    scene.setCoordinator(u"tab"_qs, device.coordinator.get());
    return true;
}

void addPeer(Device &device, Device &peer) {
    // `peer` must be running, because its port is read from its own device record. As in
    // `answerPrompt`, a failed check here does not end the calling test.
    const auto found = waitForTask(
        device.coordinator->probeAndAddPeer(u"127.0.0.1:%1"_qs.arg(peer.coordinator->selfDevice()->port())));
    QVERIFY(found.has_value());
}

// Starts `device` and `peers`, loads the tab over `device` and adds each peer to its list.
bool openTabWithPeers(UiScene &scene, Device &device, const QList<Device *> &peers,
                      QSize size = QSize(600, 1400)) {
    // All devices start before any probing, since a probe needs the peer's port and a listening
    // peer. Peers are added after the tab is loaded, so their rows have to appear through live
    // updates, and callers poll for them.
    device.start();
    for (Device *peer : peers)
        peer->start();
    if (!openTab(scene, device, size))
        return false;
    for (Device *peer : peers)
        addPeer(device, *peer);
    return true;
}

// A sender that speaks the peer protocol by hand to `device`, one request at a time, so that a test decides
// what happens between two files.
class HandSender {
public:
    // `device` must be started first, as its port and TLS fingerprint are read here. The client is
    // told to expect exactly that fingerprint, which lets it talk to a device whose certificate no
    // public authority has signed.
    explicit HandSender(const Device &device)
        : m_client(u"127.0.0.1"_qs, device.coordinator->selfDevice()->port(),
                   {.tls = true, .pinnedFingerprint = device.coordinator->tlsIdentity()->fingerprint()}) {}

    // Offers files of the given names and contents; true once the receiver gave a session.
    bool offer(const QList<std::pair<QString, QByteArray>> &files) {
        // A file's name doubles as its id, which is how `upload` later finds the token for a name.
        // Names must therefore differ: a repeated one would overwrite the earlier entry in the
        // object.
        Json items = Json::object();
        for (const auto &[name, content] : files)
            items[name.toStdString()] = {{"id", name},
                                         {"fileName", name},
                                         {"size", content.size()},
                                         {"fileType", "application/octet-stream"}};
        // This only describes a sender to the receiver. Nothing in this class listens on the port
        // it gives.
        const Json info{{"alias", "Sender"},       {"version", "2.1"},   {"deviceModel", "linux"},
                        {"deviceType", "desktop"}, {"fingerprint", "s"}, {"port", 53317},
                        {"protocol", "https"},     {"download", false}};
        const auto answer =
            call("/api/localsend/v2/prepare-upload", serializeJson(Json{{"info", info}, {"files", items}}));
        // Any other status means no session was granted, and the body is not parsed.
        if (answer->status() != 200)
            return false;
        m_session = decodePrepareUploadResponse(*parseJson(answer->response->body));
        return m_session.has_value();
    }
    // Call it only after `offer` returned true, and only with a name the receiver gave a token
    // for, since both the session and the token are used without a check. The name goes into the
    // query unescaped, so keep it to plain characters. The result is the HTTP status, 200 when the
    // file was taken.
    int upload(const QString &name, const QByteArray &content) {
        return call("/api/localsend/v2/upload?sessionId=" + m_session->sessionId().toUtf8() +
                        "&fileId=" + name.toUtf8() + "&token=" + m_session->files().find(name)->toUtf8(),
                    content)
            ->status();
    }

private:
    // Waiting spins the event loop, without which neither the request nor the receiver's answer
    // would move. After 10 seconds it logs a warning and returns the outcome as it stands,
    // unfinished. The shared pointer keeps the outcome alive while the request may still write to
    // it.
    std::shared_ptr<http_test::Outcome> call(const QByteArray &target, const QByteArray &body) {
        auto outcome = http_test::start(m_client, http_test::request("POST", target, body));
        if (!QTest::qWaitFor([&] { return outcome->done; }, 10000))
            qWarning("the receiver never answered");
        return outcome;
    }

    HttpClient m_client;
    std::optional<PrepareUploadResponse> m_session;
};

// The desktop as a test wants it: chosen files, a clipboard, and a picture that holds a QR code of `qrText`.
class FakeDesktop : public ondrix::ui::DesktopServices, public ZelvanImageFileDialog {
public:
    // Installs itself for the whole process as long as it lives, so only one may exist at a time.
    // Tests declare it before the device and the scene, and since locals are destroyed in reverse
    // order, it outlives both.
    FakeDesktop() { ondrix::ui::DesktopServices::setCurrent(this); }
    ~FakeDesktop() override { ondrix::ui::DesktopServices::setCurrent(nullptr); }

    QCoro::Task<QStringList> pickFiles() override { co_return files; }
    // Answers as if the user had closed the folder dialog without choosing.
    QCoro::Task<std::optional<QString>> pickFolder() override { co_return std::nullopt; }
    QString clipboardText() const override { return clipboard; }
    void setClipboardText(const QString &text) override { clipboard = text; }
    ZelvanImageFileDialog &imageDialog() override { return *this; }
    // Draws `qrText` with the application's own QR item and saves it as a PNG, so the scan has to
    // decode a real picture. The path stays valid only while this object lives, because the
    // temporary folder goes with it.
    QCoro::Task<std::optional<QString>> pickImage() override {
        ondrix::ui::QrCodeItem code;
        code.setSize(QSizeF(300, 300));
        code.setData(qrText);
        QImage image(300, 300, QImage::Format_RGB32);
        QPainter painter(&image);
        code.paint(&painter);
        // Painting has to be finished before the image is saved.
        painter.end();
        const QString path = m_folder.filePath(u"code.png"_qs);
        image.save(path);
        co_return path;
    }

    // Set `files` and `qrText` before the click that reads them. `clipboard` works both ways: a
    // test can fill it, or read what the tab copied there.
    QStringList files;
    QString clipboard;
    QString qrText;

private:
    QTemporaryDir m_folder;
};

} // namespace

// The slots share no devices or scenes, only the process-wide look and desktop services, so they
// can run alone or in any order.
class TestTransferTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests, not before each, so it does not undo a language change made by a
    // single test.
    void initTestCase() { useLook(u"en"_qs, false); }

    void cleanup() { QmlHarness::verifyNoWarnings(); }

    // The tab is opened before `device.start()` on purpose: this covers the placeholder shown
    // while there is no fingerprint and the change to the real one afterwards.
    void stagingShowsFiveRowsAndRemovesAndClears() {
        Device device;
        UiScene scene;
        QVERIFY(openTab(scene, device));
        // Before the engine has started.
        QCOMPARE(scene.find(u"fingerprintTag"_qs)->property("label").toString(),
                 u"Generating fingerprint"_qs);
        // There is no pairing code to show yet, so the action must either have no handler or be
        // left out of the Tab order.
        QVERIFY(scene.find(u"myQrAction"_qs)->property("press").isNull() ||
                !scene.find(u"myQrAction"_qs)->property("activeFocusOnTab").toBool());
        device.start();
        // The tag shows only the first 16 characters of the fingerprint.
        QCOMPARE(scene.find(u"fingerprintTag"_qs)->property("label").toString(),
                 device.coordinator->selfDevice()->fingerprint().left(16));
        QVERIFY(shown(scene, u"nothingStaged"_qs));
        QVERIFY(shown(scene, u"noPeers"_qs));

        for (int i = 1; i <= 7; ++i)
            device.coordinator->addTextItem(u"note %1"_qs.arg(i));
        QTRY_COMPARE(scene.findAll(u"stagedItem"_qs).size(), 5);
        // Each "note N" is 6 bytes, so seven make 42 B, and 36 B remain after one is removed. Only
        // five rows are drawn, but the summary and the line below them count all seven.
        QCOMPARE(textOf(scene.find(u"stagedSummary"_qs)), u"7 items · 42 B"_qs);
        QCOMPARE(textOf(scene.find(u"moreStaged"_qs)), u"and 7 items total"_qs);
        QVERIFY(!shown(scene, u"nothingStaged"_qs));

        scene.click(scene.findAll(u"removeStaged"_qs).first());
        QTRY_COMPARE(device.coordinator->stagedItems().size(), 6);
        QCOMPARE(textOf(scene.find(u"stagedSummary"_qs)), u"6 items · 36 B"_qs);
        scene.click(scene.find(u"clearStaged"_qs));
        QTRY_VERIFY(device.coordinator->stagedItems().isEmpty());
        QTRY_VERIFY(shown(scene, u"nothingStaged"_qs));
        QCOMPARE(scene.findAll(u"stagedItem"_qs).size(), 0);
    }

    // With nothing to send, a tap on a peer opens a sheet of choices. The one with index 3 marks
    // the peer as trusted, and no session may come of it.
    void aPeerTappedWithNothingStagedOffersItsActionsAndTrustChangesNoSend() {
        Device device;
        Device other;
        device.start();
        other.start();
        UiScene scene;
        QVERIFY(openTab(scene, device));
        addPeer(device, other);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 1);
        scene.click(scene.find(u"peerRow"_qs));
        QTRY_VERIFY(shown(scene, u"vekSheetChoice3"_qs));
        // The sheet already counts as shown here; the short pause lets it settle before it is
        // clicked. The prompts and dialogs below get the same pause.
        QTest::qWait(300);
        scene.click(scene.find(u"vekSheetChoice3"_qs));
        QTRY_VERIFY(device.coordinator->peers().first().isTrusted());
        QVERIFY(device.coordinator->activeSessions().isEmpty());
        QTRY_COMPARE(scene.find(u"peerRow"_qs)->property("trusted").toBool(), true);
    }

    void anAddressTypedInConnectsToTheDeviceThere() {
        Device device;
        Device other;
        device.start();
        other.start();
        UiScene scene;
        QVERIFY(openTab(scene, device));
        scene.click(scene.find(u"connectByIpAction"_qs));
        QTRY_VERIFY(shown(scene, u"vekPromptInput0"_qs));
        QTest::qWait(300);
        // The spaces around the address are part of the test: the input has to be trimmed before
        // it is read.
        answerPrompt(scene, u" 127.0.0.1:%1 "_qs.arg(other.coordinator->selfDevice()->port()));
        QTRY_COMPARE_WITH_TIMEOUT(toastText(scene), u"Connected to studio"_qs, 10000);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 1);

        // Nobody there: the failure text of discovery. (The first prompt is gone once its item is.)
        QTRY_VERIFY(scene.findAll(u"vekPromptInput0"_qs).isEmpty());
        scene.click(scene.find(u"connectByIpAction"_qs));
        // The field must also be empty, so what was typed into the first prompt has not carried
        // over into the second.
        QTRY_VERIFY(shown(scene, u"vekPromptInput0"_qs) &&
                    scene.find(u"vekPromptInput0"_qs)->property("text").toString().isEmpty());
        QTest::qWait(300);
        answerPrompt(scene, u"not an address"_qs);
        // The success message from the first attempt may still be on screen, so the wait is for a
        // text that is neither empty nor that one. The exact wording of the failure is left open.
        QTRY_VERIFY_WITH_TIMEOUT(toastText(scene) != u"Connected to studio"_qs && !toastText(scene).isEmpty(),
                                 10000);
        // The failed attempt adds no row and leaves the first peer in place.
        QCOMPARE(scene.findAll(u"peerRow"_qs).size(), 1);
    }

    void aPinIsAskedAgainAfterAWrongOneAndTheRightOneSends() {
        Device device;
        Device receiver;
        device.start();
        receiver.start();
        // Accepting everything automatically does not replace the PIN: the sender is still asked
        // for it.
        receiver.setSettings({.autoAcceptMode = AutoAcceptMode::all, .requirePin = true, .pin = u"4821"_qs});
        UiScene scene;
        QVERIFY(openTab(scene, device));
        addPeer(device, receiver);
        device.coordinator->addTextItem(u"secret note"_qs);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 1);

        scene.click(scene.find(u"peerRow"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(shown(scene, u"vekPromptInput0"_qs), 10000);
        // The PIN is typed hidden.
        QVERIFY(scene.find(u"vekPromptInput0"_qs)->property("obscure").toBool());
        QTest::qWait(300);
        // Kept only to compare with the next prompt's field. It must not be dereferenced later,
        // because the first prompt may have been destroyed by then.
        QQuickItem *firstPrompt = scene.find(u"vekPromptInput0"_qs);
        answerPrompt(scene, u"0000"_qs);
        // A refused PIN asks again, in a new prompt.
        QTRY_VERIFY_WITH_TIMEOUT(
            scene.find(u"vekPromptInput0"_qs) != firstPrompt && shown(scene, u"vekPromptInput0"_qs), 10000);
        QTest::qWait(300);
        // Spaces around the PIN must not matter, or this would be refused like "0000".
        answerPrompt(scene, u" 4821 "_qs);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(scene), u"Sent"_qs, 10000);
        // A successful send empties the staging list.
        QVERIFY(device.coordinator->stagedItems().isEmpty());
    }

    // The receiver is left on its default of asking, so its open request keeps the peer busy while
    // the second tap is judged.
    void aSecondTapOnABusyPeerStartsNoSecondSend() {
        Device device;
        Device receiver;
        device.start();
        receiver.start();
        UiScene scene;
        QVERIFY(openTab(scene, device));
        addPeer(device, receiver);
        device.coordinator->addTextItem(u"once"_qs);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 1);
        scene.click(scene.find(u"peerRow"_qs));
        // No event loop wait is put between the taps, so the second comes before the first send
        // can have finished.
        scene.click(scene.find(u"peerRow"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.coordinator->pendingRequests().size(), 1, 10000);
        // One request has arrived; the extra half second gives a wrongly started second one time
        // to show up before the count is checked again.
        QTest::qWait(500);
        QCOMPARE(receiver.coordinator->pendingRequests().size(), 1);
        // Declining ends the send. Waiting for its toast lets the tab finish its work before the
        // scene and devices are destroyed.
        receiver.coordinator->respondToIncoming(receiver.coordinator->pendingIncoming()->id, false);
        QTRY_VERIFY_WITH_TIMEOUT(!toastText(scene).isEmpty(), 10000);
    }

    // The same guard for the batch button: each target must hold exactly one request after two
    // presses, checked once on arrival and again after a pause.
    void aSecondPressOfSendInParallelStartsNoSecondSend() {
        Device device;
        Device first;
        Device second;
        UiScene scene;
        QVERIFY(openTabWithPeers(scene, device, {&first, &second}));
        device.coordinator->addTextItem(u"once each"_qs);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 2);
        scene.click(scene.find(u"toggleMultiSelect"_qs));
        QTRY_VERIFY(shown(scene, u"sendParallel"_qs));
        for (QQuickItem *row : scene.findAll(u"peerRow"_qs))
            scene.click(row);
        // The button becomes usable only once the taps on the rows have been taken in as a
        // selection.
        QTRY_VERIFY(scene.find(u"sendParallel"_qs)->property("interactive").toBool());
        scene.click(scene.find(u"sendParallel"_qs));
        scene.click(scene.find(u"sendParallel"_qs));
        for (Device *each : {&first, &second})
            QTRY_COMPARE_WITH_TIMEOUT(each->coordinator->pendingRequests().size(), 1, 10000);
        QTest::qWait(500);
        for (Device *each : {&first, &second}) {
            QCOMPARE(each->coordinator->pendingRequests().size(), 1);
            each->coordinator->respondToIncoming(each->coordinator->pendingIncoming()->id, false);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!toastText(scene).isEmpty(), 10000);
    }

    void threeTargetsWithOneDecliningKeepTheDeclinerSelected() {
        Device device;
        Device first;
        Device second;
        Device decliner;
        for (Device *each : {&device, &first, &second, &decliner})
            each->start();
        first.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        second.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        // A second call that names only the alias must leave the accept mode from the first in
        // place, as the 2/3 result below depends on it.
        first.setSettings({.alias = u"first"_qs});
        second.setSettings({.alias = u"second"_qs});
        decliner.setSettings({.alias = u"third"_qs});
        UiScene scene;
        QVERIFY(openTab(scene, device, QSize(600, 1600)));
        for (Device *each : {&first, &second, &decliner})
            addPeer(device, *each);
        device.coordinator->addTextItem(u"for everyone"_qs);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 3);

        scene.click(scene.find(u"toggleMultiSelect"_qs));
        // Nothing selected yet: the send button does nothing.
        QTRY_VERIFY(shown(scene, u"sendParallel"_qs));
        QVERIFY(!scene.find(u"sendParallel"_qs)->property("interactive").toBool());
        for (QQuickItem *row : scene.findAll(u"peerRow"_qs))
            scene.click(row);
        QTRY_COMPARE(textOf(scene.find(u"selectionLine"_qs)),
                     u"3 selected; tap devices to add or remove them."_qs);
        scene.click(scene.find(u"sendParallel"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(decliner.coordinator->pendingRequests().size(), 1, 10000);
        // The other two accept by themselves, so this refusal is the last answer the batch waits
        // for. That makes two successes out of three.
        decliner.coordinator->respondToIncoming(decliner.coordinator->pendingIncoming()->id, false);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(scene), u"2/3 devices succeeded; failed devices stay selected"_qs,
                                  15000);
        // Devices that received the items drop out of the selection, taking it from 3 to 1, so
        // another press would retry only the one that failed.
        QCOMPARE(textOf(scene.find(u"selectionLine"_qs)),
                 u"1 selected; tap devices to add or remove them."_qs);
        const QString declinerKey = decliner.coordinator->selfDevice()->fingerprint();
        const QList<QQuickItem *> marks = scene.findAll(u"selectionMark"_qs);
        // A selected row's mark has the text U+25C9. Each comparison adds 0 or 1, so the sum is
        // the number of selected rows.
        int selected = 0;
        for (QQuickItem *mark : marks)
            selected += mark->property("text").toString() == u"\u25C9"_qs;
        QCOMPARE(selected, 1);
        QVERIFY(!declinerKey.isEmpty());

        // With nothing staged any more the mode ends and the selection goes.
        device.coordinator->clearStagedItems();
        QTRY_VERIFY(!shown(scene, u"multiSelectCard"_qs));
        // Staging again brings the card back. Its line must be the one for the mode being off,
        // which shows that the old selection was dropped and not merely hidden.
        device.coordinator->addTextItem(u"again"_qs);
        QTRY_COMPARE(
            textOf(scene.find(u"selectionLine"_qs)),
            u"Pick several devices and send the staged items to all of them at once, in parallel."_qs);
        QVERIFY(!shown(scene, u"sendParallel"_qs));
    }

    // A batch card's target rows stay the same items while the batch moves on, so that a target's "Cancel"
    // keeps the keyboard focus (and a press on it) when another target's progress comes in.
    void aBatchTargetsCancelOutlivesTheOtherTargetsProgress() {
        Device device;
        Device first;
        Device second;
        UiScene scene;
        QVERIFY(openTabWithPeers(scene, device, {&first, &second}, QSize(600, 1600)));
        device.coordinator->addTextItem(u"for both"_qs);
        // Sent through the coordinator and not the button, so that the test holds the task and can
        // read its final status. Neither receiver accepts by itself, so both targets stay open
        // until answered below.
        const auto sending = startTask(device.coordinator->sendStagedToPeers(device.coordinator->peers()));
        QTRY_COMPARE_WITH_TIMEOUT(first.coordinator->pendingRequests().size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(second.coordinator->pendingRequests().size(), 1, 10000);
        QTRY_COMPARE(scene.findAll(u"batchTargetCancel"_qs).size(), 2);
        QTRY_VERIFY(scene.findAll(u"batchTargetCancel"_qs).at(1)->isVisible());
        // A `QPointer` turns null when its item is destroyed. If the card rebuilt its rows on
        // progress, the check after the first answer would find null instead of reading a dead
        // item.
        const QPointer<QQuickItem> secondCancel = scene.findAll(u"batchTargetCancel"_qs).at(1);
        secondCancel->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(secondCancel->hasActiveFocus());

        // Accepting on the first device moves the batch to 1/2 while the second target is still
        // waiting, which is the update its row has to survive.
        first.coordinator->respondToIncoming(first.coordinator->pendingIncoming()->id, true);
        QTRY_VERIFY_WITH_TIMEOUT(textOf(scene.find(u"batchSubtitle"_qs)).startsWith(u"1/2"_qs), 10000);
        QVERIFY(secondCancel);
        QVERIFY(secondCancel->hasActiveFocus());
        // One target accepted and one declined, which makes the whole send a partial failure.
        second.coordinator->respondToIncoming(second.coordinator->pendingIncoming()->id, false);
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 10000);
        QCOMPARE(sending->value->status(), MultiTargetSendStatus::partialFailure);
    }

    void aScannedPinIsKeptOnlyForTheDeviceTheLinkNames_data() {
        // A PIN is kept only when the link names the device that answered and the PIN is not
        // empty. The rows break one condition at a time. Here `withFp` separates a link without
        // the parameter from one that has it with no value.
        QTest::addColumn<QString>("fp"); // "{fp}" is the found device's, "{FP}" the same in upper case
        QTest::addColumn<bool>("withFp");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("toast"); // not compared when empty
        const QString remembered = u"Connected to studio; PIN remembered"_qs;
        const QString connected = u"Connected to studio"_qs;
        QTest::newRow("the linked device") << u"{fp}"_qs << true << u"7788"_qs << true << remembered;
        QTest::newRow("fp in upper case") << u"{FP}"_qs << true << u"7788"_qs << true << remembered;
        QTest::newRow("an empty PIN") << u"{fp}"_qs << true << QString() << false << connected;
        QTest::newRow("no fp") << QString() << false << u"7788"_qs << false << connected;
        QTest::newRow("an empty fp") << QString() << true << u"7788"_qs << false << connected;
        // 64 times "f" stands for a fingerprint that the answering device does not have. The PIN
        // must not be stored for it; the wording of the toast is left open.
        QTest::newRow("another device answers")
            << QString(64, u'f') << true << u"7788"_qs << false << QString();
    }

    void aScannedPinIsKeptOnlyForTheDeviceTheLinkNames() {
        QFETCH(QString, fp);
        QFETCH(bool, withFp);
        QFETCH(QString, pin);
        QFETCH(bool, kept);
        QFETCH(QString, toast);
        FakeDesktop desktop;
        Device device;
        Device other;
        device.start();
        other.start();
        const PeerDevice self = other.asPeer();
        // The placeholders are filled in here because the fingerprint is known only once the
        // device runs, after the data rows were made. `replace` is case-sensitive, so the two do
        // not get mixed up.
        fp.replace(u"{fp}"_qs, self.fingerprint()).replace(u"{FP}"_qs, self.fingerprint().toUpper());
        // If the fingerprint had no letters, upper case would equal lower case and that row would
        // prove nothing.
        QVERIFY(self.fingerprint() != self.fingerprint().toUpper());
        // With `withFp` and an empty `fp` the link ends in "&fp=&pin=7788"; without `withFp` it
        // ends in "&alias=studio&pin=7788".
        desktop.qrText =
            u"rodedidazov://pair?ip=%1&port=%2&https=1&alias=studio"_qs.arg(self.ip()).arg(self.port()) +
            (withFp ? u"&fp="_qs + fp : QString()) + u"&pin="_qs + pin;
        UiScene scene;
        QVERIFY(openTab(scene, device));
        scene.click(scene.find(u"scanQrAction"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(!toastText(scene).isEmpty(), 10000);
        if (!toast.isEmpty())
            QCOMPARE(toastText(scene), toast);
        // A kept PIN is filed under the fingerprint as the device itself spells it, even when the
        // link had it in upper case.
        QCOMPARE(device.coordinator->peerPins().size(), kept ? 1 : 0);
        if (kept)
            QCOMPARE(device.coordinator->peerPins().value(self.fingerprint()), pin);
    }

    void aScannedWebDropLinkIsOfferedForCopyingAndPickedFilesAreCounted() {
        FakeDesktop desktop;
        Device device;
        device.start();
        // A scanned link that is not a pairing link must not add a peer. The tab shows a dialog
        // instead, whose first action copies the link.
        desktop.qrText = u"http://192.168.1.20:53318/drop/abc"_qs;
        UiScene scene;
        QVERIFY(openTab(scene, device));
        scene.click(scene.find(u"scanQrAction"_qs));
        QTRY_VERIFY(shown(scene, u"vekDialogAction0"_qs));
        QTest::qWait(300);
        scene.click(scene.find(u"vekDialogAction0"_qs));
        QTRY_COMPARE(desktop.clipboard, desktop.qrText);
        QVERIFY(device.coordinator->peers().isEmpty());
        QTRY_VERIFY(!shown(scene, u"vekDialogAction0"_qs));

        // The clipboard's text is staged as it is; an empty clipboard says so.
        desktop.clipboard.clear();
        // The clipboard was cleared just before because it still held the copied link, which would
        // have been staged as text.
        scene.click(scene.find(u"stageClipboard"_qs));
        QTRY_COMPARE(toastText(scene), u"Clipboard has no text"_qs);
        const QString folder = device.home() + u"/picked"_qs;
        QDir().mkpath(folder);
        for (const QString &name : {u"one.bin"_qs, u"two.bin"_qs}) {
            test_files::write(folder + u'/' + name, name.toUtf8());
            desktop.files << folder + u'/' + name;
        }
        scene.click(scene.find(u"chooseFiles"_qs));
        QTRY_COMPARE(toastText(scene), u"Added 2 files"_qs);
        // Exactly the two picked files: the try with the empty clipboard staged nothing.
        QCOMPARE(device.coordinator->stagedItems().size(), 2);

        // Dragging over the window shows the banner.
        QVERIFY(!shown(scene, u"dropBanner"_qs));
        scene.find(u"tab"_qs)->setProperty("dragging", true);
        // Checked without polling, since the banner follows the property as soon as it is set.
        QVERIFY(shown(scene, u"dropBanner"_qs));
    }

    // The staging toast counts the picked files, without an argument warning for one. (Drops reach the
    // shell, whose test counts what was dropped.)
    void theStagingToastCountsThePickedFiles_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("toast");
        QTest::newRow("English") << u"en"_qs << u"Added 1 file"_qs;
        QTest::newRow("Chinese") << u"zh"_qs << u"已加入 1 个文件"_qs;
    }
    void theStagingToastCountsThePickedFiles() {
        QFETCH(QString, language);
        QFETCH(QString, toast);
        // Set before the scene is loaded, so the tab is built in the row's language.
        useLook(language, false);
        FakeDesktop desktop;
        Device device;
        device.start();
        UiScene scene;
        QVERIFY(openTab(scene, device));
        desktop.files = {device.home() + u"/loose.txt"_qs};
        test_files::write(desktop.files.first(), "loose");
        scene.click(scene.find(u"chooseFiles"_qs));
        QTRY_COMPARE(toastText(scene), toast);
        // The language holds for the whole process, and the tests after this one compare English
        // texts.
        useLook(u"en"_qs, false);
    }

    // Small files each end long before a meter of their own measures anything; the card still shows the
    // speed and time left of the whole receive, and names the file that moved last rather than the first.
    void aReceiveOfManySmallFilesShowsItsSpeedTimeLeftAndLatestFile() {
        // The device gets its time from this clock, so the 2.5 seconds between the uploads are set
        // by the test and do not depend on how fast it runs.
        FakeClock time;
        Device device(60s, {}, {}, time.clock());
        device.start();
        device.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        UiScene scene;
        QVERIFY(openTab(scene, device));
        const QByteArray content(16 * 1024, 'x');
        HandSender sender(device);
        // Three files of 16 KiB are offered but only two are uploaded. The third keeps the receive
        // open, so the card is still there to be read.
        QVERIFY(sender.offer({{u"a.bin"_qs, content}, {u"b.bin"_qs, content}, {u"c.bin"_qs, content}}));
        QCOMPARE(sender.upload(u"a.bin"_qs, content), 200);
        // Moved on between two uploads, when no request is under way. The first file therefore
        // falls at time zero and the second at 2.5 s.
        time.set(2500ms);
        QCOMPARE(sender.upload(u"b.bin"_qs, content), 200);

        QTRY_VERIFY(scene.find(u"activeTransferCard"_qs));
        QQuickItem *card = scene.find(u"activeTransferCard"_qs);
        // Two of the three files have arrived: 2 × 16 = 32 of 48 KB.
        QTRY_COMPARE(card->property("amount").toString(), u"32.0 KB / 48.0 KB"_qs);
        // 32 KiB, give or take how the second body was cut into pieces, over 2.5 s; the last 16 KiB to go.
        const QString rate = card->property("rate").toString();
        // All 32 KB over 2.5 s give 12.8 KB/s, and 16 KB alone give 6.4, so the pattern takes 6.4
        // to 12.9. The remaining 16 KB then need 1.25 to 2.5 s, shown as 2 or 3 seconds.
        QVERIFY2(QRegularExpression(u"^(6\\.[4-9]|[7-9]\\.\\d|1[0-2]\\.\\d) KB/s · [23]s$"_qs)
                     .match(rate)
                     .hasMatch(),
                 qPrintable(rate));
        // The file that moved last, although "a.bin" comes first in the offer.
        QCOMPARE(card->property("fileName").toString(), u"b.bin"_qs);
    }

    void theTabWorksFromTheKeyboard() {
        Device device;
        device.start();
        UiScene scene;
        QVERIFY(openTab(scene, device));
        QStringList order;
        // Goes a few steps beyond the eight that are compared. An item without focus is noted as
        // an empty name, so a gap in the order fails the comparison and does not crash.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(scene.window(), Qt::Key_Tab);
            QQuickItem *focused = scene.window()->activeFocusItem();
            order << (focused ? focused->objectName() : QString());
        }
        QCOMPARE(order.mid(0, 8), (QStringList{u"scanQrAction"_qs, u"connectByIpAction"_qs, u"myQrAction"_qs,
                                               u"refreshAction"_qs, u"chooseFiles"_qs, u"chooseFolder"_qs,
                                               u"stageClipboard"_qs, u"stageText"_qs}));
        // Back to "Text": Enter opens the prompt, Esc closes it without staging anything.
        while (scene.window()->activeFocusItem()->objectName() != u"stageText"_qs)
            QTest::keyClick(scene.window(), Qt::Key_Tab);
        QTest::keyClick(scene.window(), Qt::Key_Return);
        QTRY_VERIFY(shown(scene, u"vekPromptInput0"_qs));
        QTest::qWait(300);
        QTest::keyClick(scene.window(), Qt::Key_Escape);
        QTRY_VERIFY(!shown(scene, u"vekPromptInput0"_qs));
        // There may be no focused item right after the prompt closes, so the loop below checks for
        // one before asking its name.
        QVERIFY(device.coordinator->stagedItems().isEmpty());
        // Space activates too, and Enter on the prompt's field confirms it.
        while (!scene.window()->activeFocusItem() ||
               scene.window()->activeFocusItem()->objectName() != u"stageText"_qs)
            QTest::keyClick(scene.window(), Qt::Key_Tab);
        QTest::keyClick(scene.window(), Qt::Key_Space);
        QTRY_VERIFY(shown(scene, u"vekPromptInput0"_qs));
        QTest::qWait(300);
        // The keys go to the window without a click on the field first, so they arrive only if the
        // prompt gave its field the focus on opening.
        for (const char letter : {'t', 'y', 'p', 'e', 'd'})
            QTest::keyClick(scene.window(), letter);
        QTest::keyClick(scene.window(), Qt::Key_Return);
        // The typed text became a staged item, which proves that Enter confirmed the prompt and
        // did not just close it.
        QTRY_COMPARE(device.coordinator->stagedItems().size(), 1);
    }
};

// The preparation has to come before the application object, which `QTEST_MAIN` would not allow.
// The value returned by `qExec` becomes the exit code and is 0 only when no test failed.
int main(int argc, char **argv) {
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestTransferTab test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_transfer_tab.moc"
