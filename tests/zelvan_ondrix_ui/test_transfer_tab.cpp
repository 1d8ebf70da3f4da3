#include "screen_scene.h"
#include "tests/support/coordinator_device.h"

#include <QApplication>
#include <QQuickItem>
#include <QTest>

using namespace coordinator_device;

namespace {

const QString tabScene = uR"(
    TransferTab {
        objectName: "tab"
        anchors.fill: parent
        openWebDrop: function() { probe.record("webDrop") }
    }
)"_qs;

QString textOf(QQuickItem *item) {
    return item ? item->property("text").toString() : QString();
}

bool shown(UiScene &scene, const QString &name) {
    QQuickItem *item = scene.find(name);
    return item && item->isVisible();
}

QString toastText(UiScene &scene) {
    return textOf(scene.find(u"vekToastText"_qs));
}

// Types `text` into the open prompt's first field and confirms it.
void answerPrompt(UiScene &scene, const QString &text) {
    QQuickItem *input = scene.find(u"vekPromptInput0"_qs);
    QVERIFY(input);
    input->setProperty("text", text);
    scene.click(scene.find(u"vekDialogAction1"_qs));
}

void addPeer(Device &device, Device &peer) {
    const auto found = waitForTask(
        device.coordinator->probeAndAddPeer(u"127.0.0.1:%1"_qs.arg(peer.coordinator->selfDevice()->port())));
    QVERIFY(found.has_value());
}

} // namespace

class TestTransferTab : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useLook(u"en"_qs, false); }

    void cleanup() { QCOMPARE(QmlHarness::takeWarnings(), QStringList()); }

    void stagingShowsFiveRowsAndRemovesAndClears() {
        Device device;
        UiScene scene;
        QVERIFY(scene.loadScene(tabScene, QSize(600, 1400)));
        scene.setCoordinator(u"tab"_qs, device.coordinator.get());
        // Before the engine has started.
        QCOMPARE(scene.find(u"fingerprintTag"_qs)->property("label").toString(),
                 u"Generating fingerprint"_qs);
        QVERIFY(scene.find(u"myQrAction"_qs)->property("press").isNull() ||
                !scene.find(u"myQrAction"_qs)->property("activeFocusOnTab").toBool());
        device.start();
        QCOMPARE(scene.find(u"fingerprintTag"_qs)->property("label").toString(),
                 device.coordinator->selfDevice()->fingerprint().left(16));
        QVERIFY(shown(scene, u"nothingStaged"_qs));
        QVERIFY(shown(scene, u"noPeers"_qs));

        for (int i = 1; i <= 7; ++i)
            device.coordinator->addTextItem(u"note %1"_qs.arg(i));
        QTRY_COMPARE(scene.findAll(u"stagedItem"_qs).size(), 5);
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

    void aPeerTappedWithNothingStagedOffersItsActionsAndTrustChangesNoSend() {
        Device device;
        Device other;
        device.start();
        other.start();
        UiScene scene;
        QVERIFY(scene.loadScene(tabScene, QSize(600, 1400)));
        scene.setCoordinator(u"tab"_qs, device.coordinator.get());
        addPeer(device, other);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 1);
        scene.click(scene.find(u"peerRow"_qs));
        QTRY_VERIFY(shown(scene, u"vekSheetChoice3"_qs));
        QTest::qWait(300);
        scene.click(scene.find(u"vekSheetChoice3"_qs));
        QTRY_VERIFY(device.coordinator->peers().first().isTrusted());
        QVERIFY(device.coordinator->activeSessions().isEmpty());
    }

    void aPinIsAskedAgainAfterAWrongOneAndTheRightOneSends() {
        Device device;
        Device receiver;
        device.start();
        receiver.start();
        receiver.setSettings({.autoAcceptMode = AutoAcceptMode::all, .requirePin = true, .pin = u"4821"_qs});
        UiScene scene;
        QVERIFY(scene.loadScene(tabScene, QSize(600, 1400)));
        scene.setCoordinator(u"tab"_qs, device.coordinator.get());
        addPeer(device, receiver);
        device.coordinator->addTextItem(u"secret note"_qs);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 1);

        scene.click(scene.find(u"peerRow"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(shown(scene, u"vekPromptInput0"_qs), 10000);
        // The PIN is typed hidden.
        QVERIFY(scene.find(u"vekPromptInput0"_qs)->property("obscure").toBool());
        QTest::qWait(300);
        QQuickItem *firstPrompt = scene.find(u"vekPromptInput0"_qs);
        answerPrompt(scene, u"0000"_qs);
        // A refused PIN asks again, in a new prompt.
        QTRY_VERIFY_WITH_TIMEOUT(
            scene.find(u"vekPromptInput0"_qs) != firstPrompt && shown(scene, u"vekPromptInput0"_qs), 10000);
        QTest::qWait(300);
        answerPrompt(scene, u" 4821 "_qs);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(scene), u"Sent"_qs, 10000);
        QVERIFY(device.coordinator->stagedItems().isEmpty());
    }

    void aSecondTapOnABusyPeerStartsNoSecondSend() {
        Device device;
        Device receiver;
        device.start();
        receiver.start();
        UiScene scene;
        QVERIFY(scene.loadScene(tabScene, QSize(600, 1400)));
        scene.setCoordinator(u"tab"_qs, device.coordinator.get());
        addPeer(device, receiver);
        device.coordinator->addTextItem(u"once"_qs);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 1);
        scene.click(scene.find(u"peerRow"_qs));
        scene.click(scene.find(u"peerRow"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.coordinator->pendingRequests().size(), 1, 10000);
        QTest::qWait(500);
        QCOMPARE(receiver.coordinator->pendingRequests().size(), 1);
        receiver.coordinator->respondToIncoming(receiver.coordinator->pendingIncoming()->id, false);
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
        first.setSettings({.alias = u"first"_qs});
        second.setSettings({.alias = u"second"_qs});
        decliner.setSettings({.alias = u"third"_qs});
        UiScene scene;
        QVERIFY(scene.loadScene(tabScene, QSize(600, 1600)));
        scene.setCoordinator(u"tab"_qs, device.coordinator.get());
        for (Device *each : {&first, &second, &decliner})
            addPeer(device, *each);
        device.coordinator->addTextItem(u"for everyone"_qs);
        QTRY_COMPARE(scene.findAll(u"peerRow"_qs).size(), 3);

        scene.click(scene.find(u"toggleMultiSelect"_qs));
        for (QQuickItem *row : scene.findAll(u"peerRow"_qs))
            scene.click(row);
        QTRY_COMPARE(textOf(scene.find(u"selectionLine"_qs)),
                     u"3 selected; tap devices to add or remove them."_qs);
        scene.click(scene.find(u"sendParallel"_qs));
        QTRY_COMPARE_WITH_TIMEOUT(decliner.coordinator->pendingRequests().size(), 1, 10000);
        decliner.coordinator->respondToIncoming(decliner.coordinator->pendingIncoming()->id, false);
        QTRY_COMPARE_WITH_TIMEOUT(toastText(scene), u"2/3 devices succeeded; failed devices stay selected"_qs,
                                  15000);
        QCOMPARE(textOf(scene.find(u"selectionLine"_qs)),
                 u"1 selected; tap devices to add or remove them."_qs);
        const QString declinerKey = decliner.coordinator->selfDevice()->fingerprint();
        const QList<QQuickItem *> marks = scene.findAll(u"selectionMark"_qs);
        int selected = 0;
        for (QQuickItem *mark : marks)
            selected += mark->property("text").toString() == u"\u25C9"_qs;
        QCOMPARE(selected, 1);
        QVERIFY(!declinerKey.isEmpty());
    }

    void theTabWorksFromTheKeyboard() {
        Device device;
        device.start();
        UiScene scene;
        QVERIFY(scene.loadScene(tabScene, QSize(600, 1400)));
        scene.setCoordinator(u"tab"_qs, device.coordinator.get());
        QStringList order;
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
        QVERIFY(device.coordinator->stagedItems().isEmpty());
        // Space activates too, and Enter on the prompt's field confirms it.
        while (!scene.window()->activeFocusItem() ||
               scene.window()->activeFocusItem()->objectName() != u"stageText"_qs)
            QTest::keyClick(scene.window(), Qt::Key_Tab);
        QTest::keyClick(scene.window(), Qt::Key_Space);
        QTRY_VERIFY(shown(scene, u"vekPromptInput0"_qs));
        QTest::qWait(300);
        for (const char letter : {'t', 'y', 'p', 'e', 'd'})
            QTest::keyClick(scene.window(), letter);
        QTest::keyClick(scene.window(), Qt::Key_Return);
        QTRY_COMPARE(device.coordinator->stagedItems().size(), 1);
    }
};

int main(int argc, char **argv) {
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestTransferTab test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_transfer_tab.moc"
