#include "screen_scene.h"
#include "tests/support/coordinator_device.h"
#include "tests/support/test_files.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QTest>

using namespace coordinator_device;

namespace {

// A page that opens the incoming-request sheet and lays the completion overlay over itself.
const QString page = uR"(
    function openSheet(coordinator, requestId) {
        TransferOverlays.showIncomingRequestSheet(page, coordinator, requestId,
                                                  function(answer) { probe.record("closed:" + answer) })
        return true
    }
    Item {
        id: page
        anchors.fill: parent
        ReceiveCompletionOverlay {
            objectName: "overlay"
            anchors.fill: parent
            openFile: function(path) { probe.record("open:" + path) }
        }
    }
)"_qs;

QString textOf(UiScene &scene, const QString &name) {
    QQuickItem *item = scene.find(name);
    return item ? item->property("text").toString() : QString();
}

} // namespace

class TestTransferOverlays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useLook(u"en"_qs, false); }

    void cleanup() { QCOMPARE(QmlHarness::takeWarnings(), QStringList()); }

    void theSheetAnswersTheRequestItShowsAndKeepsOpenOnATapOutside() {
        Device sender;
        Device receiver;
        sender.start();
        receiver.start();
        const auto sending = sendUntilAsked(sender, receiver, u"hello there"_qs);
        const QString requestId = receiver.coordinator->pendingIncoming()->id;

        UiScene scene;
        QVERIFY(scene.loadScene(page));
        QVERIFY(
            scene.call("openSheet", {QVariant::fromValue(receiver.coordinator.get()), requestId}).toBool());
        QTRY_VERIFY(scene.find(u"incomingAccept"_qs) && scene.find(u"incomingAccept"_qs)->isVisible());
        QTest::qWait(300);
        QCOMPARE(textOf(scene, u"incomingAlias"_qs), u"studio"_qs);
        QCOMPARE(textOf(scene, u"incomingSummary"_qs), u"1 item · 11 B"_qs);
        QCOMPARE(textOf(scene, u"incomingPreview"_qs), u"hello there"_qs);
        QVERIFY(scene.findAll(u"incomingFileRow"_qs).isEmpty());

        // A tap outside the sheet keeps it and answers nothing.
        QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::qWait(300);
        QVERIFY(scene.find(u"incomingAccept"_qs)->isVisible());
        QCOMPARE(receiver.coordinator->pendingRequests().size(), 1);

        scene.click(scene.find(u"incomingAccept"_qs));
        QTRY_COMPARE(scene.probe().entries.filter(u"closed:"_qs), QStringList{u"closed:accept"_qs});
        QVERIFY(scene.probe().entries.contains(u"haptic:confirm"_qs));
        QVERIFY(receiver.coordinator->pendingRequests().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(sending->finished(), 10000);
        QVERIFY(!sending->failure);
        QCOMPARE(sending->value->status(), TransferStatus::completed);
    }

    void escClosesWithoutAnAnswerAndAnExpiredRequestClosesItsSheet() {
        Device sender;
        Device receiver(1500ms);
        sender.start();
        receiver.start();
        const auto sending = sendUntilAsked(sender, receiver, u"hi"_qs);
        const QString requestId = receiver.coordinator->pendingIncoming()->id;

        UiScene scene;
        QVERIFY(scene.loadScene(page));
        scene.call("openSheet", {QVariant::fromValue(receiver.coordinator.get()), requestId});
        QTRY_VERIFY(scene.find(u"incomingAccept"_qs) && scene.find(u"incomingAccept"_qs)->isVisible());
        QTest::keyClick(scene.window(), Qt::Key_Escape);
        QTRY_COMPARE(scene.probe().entries.filter(u"closed:"_qs), QStringList{u"closed:undefined"_qs});
        QCOMPARE(receiver.coordinator->pendingRequests().size(), 1);

        // Shown again, it closes by itself once the receiver has stopped waiting.
        scene.call("openSheet", {QVariant::fromValue(receiver.coordinator.get()), requestId});
        QTRY_COMPARE_WITH_TIMEOUT(scene.probe().entries.filter(u"closed:"_qs).size(), 2, 10000);
        QVERIFY(receiver.coordinator->pendingRequests().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(sending->finished(), 10000);
    }

    void aNewNoticeGetsItsOwnTimeAndAnOldTimerNeverClearsIt() {
        Device sender;
        Device receiver;
        sender.start();
        receiver.start();
        receiver.setSettings({.autoAcceptMode = AutoAcceptMode::all});

        UiScene scene;
        QVERIFY(scene.loadScene(page));
        QQuickItem *overlay = scene.find(u"overlay"_qs);
        QObject *model = overlay->property("model").value<QObject *>();
        model->setProperty("lifetime", 2000);
        scene.setCoordinator(u"overlay"_qs, receiver.coordinator.get());

        const QString folder = sender.home() + u"/out"_qs;
        QDir().mkpath(folder);
        test_files::write(folder + u"/a.txt"_qs, "abcd");
        test_files::write(folder + u"/b.txt"_qs, "efgh");
        test_files::write(folder + u"/c.txt"_qs, "ijkl");
        waitForTask(sender.coordinator->addFilesFromPaths(
            {folder + u"/a.txt"_qs, folder + u"/b.txt"_qs, folder + u"/c.txt"_qs}));
        const auto first =
            inBackground(sender.coordinator->sendStagedToPeer(receiver.asPeer(), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(first->finished(), 10000);
        QVERIFY(!first->failure);
        QCOMPARE(first->value->status(), TransferStatus::completed);
        QTRY_VERIFY(scene.find(u"receiveOutcomeCard"_qs)->isVisible());
        QCOMPARE(textOf(scene, u"receiveOutcomeTitle"_qs), u"Received"_qs);
        QCOMPARE(textOf(scene, u"receiveOutcomeDetail"_qs), u"studio · 3 items · 12 B"_qs);
        QCOMPARE(textOf(scene, u"receiveOutcomeFile"_qs), u"a.txt"_qs);
        const QString firstId = model->property("noticeId").toString();

        // The second notice arrives while the first one's time runs; it keeps its full time.
        QTest::qWait(1000);
        test_files::write(folder + u"/d.txt"_qs, "mnop");
        waitForTask(sender.coordinator->addFilesFromPaths({folder + u"/d.txt"_qs}));
        const auto second =
            inBackground(sender.coordinator->sendStagedToPeer(receiver.asPeer(), std::nullopt));
        QTRY_VERIFY_WITH_TIMEOUT(model->property("noticeId").toString() != firstId, 10000);
        const QString secondId = model->property("noticeId").toString();
        QVERIFY(!secondId.isEmpty());
        // Past the end of the first notice's time.
        QTest::qWait(1200);
        QCOMPARE(model->property("noticeId").toString(), secondId);
        QVERIFY(receiver.coordinator->receiveOutcome());
        QTRY_VERIFY_WITH_TIMEOUT(!receiver.coordinator->receiveOutcome(), 3000);
        QVERIFY(!scene.find(u"receiveOutcomeCard"_qs)->isVisible());
    }
};

int main(int argc, char **argv) {
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestTransferOverlays test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_transfer_overlays.moc"
