/*
 * Tests the sheet that asks about an incoming transfer and the card that reports a finished one,
 * using real sender and receiver devices and a QML page that hosts both. The sheet tests send
 * until the receiver has a pending request, open the sheet for its id, answer or close it, and
 * then wait for the sender to finish. The card tests accept everything automatically and move a
 * fake clock, so display times are checked without waiting for them. What the page reports, such
 * as the sheet's answer or a file to open, arrives as text entries in the scene's probe. Windows,
 * transfers and animations still run in real time, hence the retries and short waits.
 */
#include "screen_scene.h"
#include "tests/support/coordinator_device.h"
#include "tests/support/quick_items.h"
#include "tests/support/test_files.h"
#include "zelvan_ondrix/ui/common/display_timer.h"

#include <QApplication>
#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <QTextLayout>
#include <list>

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

// The display timers on a clock the test moves: `advance` fires every timer that has come due.
class FakeTimers {
public:
    // From here on a DisplayTimer made through the factory is one of these Timers, tied to this
    // object. The factory keeps a pointer to it, so the object must exist before the scene makes
    // its timers, and the destructor has to take the factory out again.
    FakeTimers() {
        ondrix::ui::DisplayTimer::setFactoryForTesting([this] { return std::make_unique<Timer>(*this); });
    }
    ~FakeTimers() { ondrix::ui::DisplayTimer::setFactoryForTesting({}); }

    // Moves the time in a single jump and then fires what is due, in the order the timers were
    // created and not by due time. Since std::list keeps its iterators valid on push_back, a
    // callback may create further timers during the walk.
    void advance(std::chrono::milliseconds by) {
        now += by;
        for (const auto &entry : entries) {
            if (entry->active && entry->due <= now) {
                // Cleared first, so that a timer fires once per start and stays quiet on later
                // advances.
                entry->active = false;
                entry->fire();
            }
        }
    }

private:
    // The state of one timer, owned jointly by the list and its Timer, so the walk in advance does
    // not depend on the Timer object still being there.
    struct Entry {
        std::chrono::milliseconds due{};
        std::function<void()> fire;
        bool active = false;
    };
    class Timer final : public ondrix::ui::DisplayTimer {
    public:
        explicit Timer(FakeTimers &clock)
            : m_clock(clock)
            , m_entry(std::make_shared<Entry>()) {
            clock.entries.push_back(m_entry);
        }
        // Replaces the whole entry, so a second start drops the earlier deadline and callback.
        // Started at 3 s for 5 s, it is due at 8 s.
        void start(std::chrono::milliseconds after, std::function<void()> fire) override {
            *m_entry = {m_clock.now + after, std::move(fire), true};
        }
        // The entry stays in the list and is passed over until start makes it active again.
        void stop() override { m_entry->active = false; }

    private:
        FakeTimers &m_clock;
        std::shared_ptr<Entry> m_entry;
    };

    // The clock begins at zero and moves only in advance.
    std::chrono::milliseconds now{};
    std::list<std::shared_ptr<Entry>> entries;
};

// A receiver that accepts everything, with the completion overlay on screen and its timers on a fake clock,
// and a sender whose files it receives.
class ReceivingScene {
public:
    // With automatic acceptance a send completes without a sheet to answer, which receive relies
    // on.
    ReceivingScene() {
        sender.start();
        receiver.start();
        receiver.setSettings({.autoAcceptMode = AutoAcceptMode::all});
        QDir().mkpath(folder());
    }
    // Has to succeed before the first receive, as the overlay knows no coordinator until it is set
    // here.
    bool open() {
        if (!scene.loadScene(page))
            return false;
        scene.setCoordinator(u"overlay"_qs, receiver.coordinator.get());
        return true;
    }
    QString folder() const { return sender.home() + u"/out"_qs; }
    // Writes each file (name -> content) in the sender's folder and sends them all; true when the send
    // completed.
    bool receive(const QList<std::pair<QString, QByteArray>> &files) {
        QStringList paths;
        for (const auto &[name, content] : files) {
            test_files::write(folder() + u'/' + name, content);
            paths << folder() + u'/' + name;
        }
        // Staging is asynchronous, and sending takes whatever is staged, so the files must all be
        // in before the send starts.
        waitForTask(sender.coordinator->addFilesFromPaths(paths));
        const auto sending = startTask(sender.coordinator->sendStagedToPeer(receiver.asPeer(), std::nullopt));
        // False when 10 s pass without an end, when the task ended without a value, or when the
        // status is anything but completed.
        return QTest::qWaitFor([&] { return sending->done; }, 10000) && sending->value &&
               sending->value->status() == TransferStatus::completed;
    }

    // The order of these members matters. They are destroyed from last to first, so the scene goes
    // before the devices whose coordinator it shows, and the clock goes last because the timers
    // refer to it.
    FakeTimers clock;
    Device sender;
    Device receiver;
    UiScene scene;
};

} // namespace

class TestTransferOverlays : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The texts compared in these tests are the English ones, so the language is fixed once for
    // all of them.
    void initTestCase() { useLook(u"en"_qs, false); }

    void cleanup() { QmlHarness::verifyNoWarnings(); }

    void theSheetAnswersTheRequestItShowsAndKeepsOpenOnATapOutside() {
        Device sender;
        Device receiver;
        sender.start();
        receiver.start();
        // On return the receiver has the request pending, which makes it possible to read its id
        // on the next line.
        const auto sending = sendUntilAsked(sender, receiver, u"hello there"_qs);
        const QString requestId = receiver.coordinator->pendingIncoming()->id;

        UiScene scene;
        QVERIFY(scene.loadScene(page));
        QVERIFY(
            scene.call("openSheet", {QVariant::fromValue(receiver.coordinator.get()), requestId}).toBool());
        // The sheet is built after the call, so find can give null at first; the null check must
        // come before isVisible.
        QTRY_VERIFY(scene.find(u"incomingAccept"_qs) && scene.find(u"incomingAccept"_qs)->isVisible());
        QTest::qWait(300);
        QCOMPARE(textOf(scene, u"incomingAlias"_qs), u"studio"_qs);
        // "hello there" has 11 characters of one byte each, hence 11 B.
        QCOMPARE(textOf(scene, u"incomingSummary"_qs), u"1 item · 11 B"_qs);
        QCOMPARE(textOf(scene, u"incomingPreview"_qs), u"hello there"_qs);
        QVERIFY(scene.findAll(u"incomingFileRow"_qs).isEmpty());

        // A tap outside the sheet keeps it and answers nothing.
        QTest::mouseClick(scene.window(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::qWait(300);
        QVERIFY(scene.find(u"incomingAccept"_qs)->isVisible());
        QCOMPARE(receiver.coordinator->pendingRequests().size(), 1);

        scene.click(scene.find(u"incomingAccept"_qs));
        // The sheet reports its answer once it has closed, so the entry is waited for. Comparing
        // the whole filtered list also proves that it closed exactly once and that the tap outside
        // left no entry.
        QTRY_COMPARE(scene.probe().entries.filter(u"closed:"_qs), QStringList{u"closed:accept"_qs});
        QVERIFY(scene.probe().entries.contains(u"haptic:confirm"_qs));
        QVERIFY(receiver.coordinator->pendingRequests().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 10000);
        QVERIFY(!sending->error);
        QCOMPARE(sending->value->status(), TransferStatus::completed);
    }

    void eightFilesShowFiveRowsAndTheirCount() {
        Device sender;
        Device receiver;
        sender.start();
        receiver.start();
        const QString folder = sender.home() + u"/many"_qs;
        QDir().mkpath(folder);
        QStringList paths;
        for (int i = 1; i <= 8; ++i) {
            paths << folder + u"/photo-%1.jpg"_qs.arg(i);
            // File i has i KiB, so the eight add up to 1 + 2 + ... + 8 = 36 KiB, the 36.0 KB
            // expected in the summary.
            test_files::write(paths.last(), QByteArray(1024 * i, 'x'));
        }
        const auto sending = sendUntilAsked(sender, receiver, paths);
        QCOMPARE(receiver.coordinator->pendingRequests().size(), 1);

        UiScene scene;
        QVERIFY(scene.loadScene(page));
        scene.call("openSheet", {QVariant::fromValue(receiver.coordinator.get()),
                                 receiver.coordinator->pendingIncoming()->id});
        QTRY_VERIFY(scene.find(u"incomingAccept"_qs) && scene.find(u"incomingAccept"_qs)->isVisible());
        QCOMPARE(textOf(scene, u"incomingSummary"_qs), u"8 items · 36.0 KB"_qs);
        // Rows stop at five, and the line below them gives the count of all eight files, not of
        // the three left out.
        QCOMPARE(scene.findAll(u"incomingFileRow"_qs).size(), 5);
        QCOMPARE(textOf(scene, u"incomingMoreFiles"_qs), u"8 files total"_qs);
        QVERIFY(!scene.find(u"incomingPreview"_qs)->isVisible());
        // The sheet shows the first 16 characters of the sender's fingerprint, compared here with
        // what the sender itself holds.
        QCOMPARE(scene.find(u"incomingFingerprint"_qs)->property("label").toString(),
                 sender.coordinator->selfDevice()->fingerprint().left(16));
        QTest::qWait(400);
        scene.screenshot(u"incoming-sheet-eight-files"_qs);
        // Declining through the coordinator ends the sender's task, so the test does not leave a
        // transfer open when the devices are destroyed.
        receiver.coordinator->respondToIncoming(receiver.coordinator->pendingIncoming()->id, false);
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 10000);
    }

    // A right-to-left override in a sender's file name turns around its own letters, never the size beside
    // it.
    void aFileNameThatTurnsTextAroundLeavesTheSizeInReadingOrder() {
        Device sender;
        Device receiver;
        sender.start();
        receiver.start();
        // U+202E makes the letters after it display from right to left, so "fdp.exe" reads as
        // "exe.pdf" on screen.
        const QString path = sender.home() + u"/invoice"_qs + QChar(0x202E) + u"fdp.exe"_qs;
        test_files::write(path, "0123456789");
        const auto sending = sendUntilAsked(sender, receiver, QStringList{path});
        QCOMPARE(receiver.coordinator->pendingRequests().size(), 1);

        UiScene scene;
        QVERIFY(scene.loadScene(page));
        scene.call("openSheet", {QVariant::fromValue(receiver.coordinator.get()),
                                 receiver.coordinator->pendingIncoming()->id});
        QTRY_VERIFY(scene.find(u"incomingAccept"_qs) && scene.find(u"incomingAccept"_qs)->isVisible());
        const QList<QQuickItem *> rows = scene.findAll(u"incomingFileRow"_qs);
        QCOMPARE(rows.size(), 1);
        QQuickItem *label = rows.first()->childItems().last();
        const QString text = textOf(label);
        // The file holds ten bytes. The search runs from the end because the size stands after the
        // name in the same label.
        const qsizetype size = text.lastIndexOf(u"10 B"_qs);
        QVERIFY2(size > 0, qPrintable(text));
        // The label's text is laid out again with its own font, since the order on screen cannot
        // be seen from the string. The very large width keeps it on one line.
        QTextLayout layout(text, label->property("font").value<QFont>());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(100000);
        layout.endLayout();
        // Compares the x positions where "1", "0", the space and "B" begin, in three steps. In
        // reading order they grow; if the override reached the size, they would shrink.
        for (qsizetype at = size; at < size + 3; ++at)
            QVERIFY2(line.cursorToX(int(at)) < line.cursorToX(int(at + 1)), qPrintable(text));
        QTest::qWait(300);
        scene.screenshot(u"incoming-sheet-turned-name"_qs);
        receiver.coordinator->respondToIncoming(receiver.coordinator->pendingIncoming()->id, false);
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 10000);
    }

    void escClosesWithoutAnAnswerAndAnExpiredRequestClosesItsSheet() {
        Device sender;
        // The receiver gives up a request after 1.5 s, short enough for the second half of the
        // test to wait for it.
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
        // "undefined" means the sheet was closed with no answer given, unlike "decline". The
        // request is therefore still pending and can be shown again under the same id.
        QTRY_COMPARE(scene.probe().entries.filter(u"closed:"_qs), QStringList{u"closed:undefined"_qs});
        QCOMPARE(receiver.coordinator->pendingRequests().size(), 1);

        // Shown again, it closes by itself once the receiver has stopped waiting.
        scene.call("openSheet", {QVariant::fromValue(receiver.coordinator.get()), requestId});
        // Nothing is pressed this time, so the second "closed:" entry comes from the expiry. The
        // sender's task must end by it as well.
        QTRY_COMPARE_WITH_TIMEOUT(scene.probe().entries.filter(u"closed:"_qs).size(), 2, 10000);
        QVERIFY(receiver.coordinator->pendingRequests().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 10000);
    }

    void theSheetIsAnsweredFromTheKeyboard() {
        Device sender;
        Device receiver;
        sender.start();
        receiver.start();
        const auto sending = sendUntilAsked(sender, receiver, u"by keys"_qs);
        UiScene scene;
        QVERIFY(scene.loadScene(page));
        scene.call("openSheet", {QVariant::fromValue(receiver.coordinator.get()),
                                 receiver.coordinator->pendingIncoming()->id});
        QTRY_VERIFY(scene.find(u"incomingAccept"_qs) && scene.find(u"incomingAccept"_qs)->isVisible());
        QTest::qWait(300);
        QStringList order;
        // Three Tab presses record where the focus goes. The check that follows makes sure Decline
        // is among those stops; without it the loop after that could go round forever.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(scene.window(), Qt::Key_Tab);
            order << scene.window()->activeFocusItem()->objectName();
        }
        QVERIFY2(order.contains(u"incomingDecline"_qs), qPrintable(order.join(u' ')));
        // The focus may have moved past Decline by the third press, so it is brought back there
        // before Return is sent.
        while (scene.window()->activeFocusItem()->objectName() != u"incomingDecline"_qs)
            QTest::keyClick(scene.window(), Qt::Key_Tab);
        QTest::keyClick(scene.window(), Qt::Key_Return);
        QTRY_COMPARE(scene.probe().entries.filter(u"closed:"_qs), QStringList{u"closed:decline"_qs});
        QVERIFY(scene.probe().entries.contains(u"haptic:warn"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(sending->done, 10000);
        // A decline reaches the sender as a regular result with the status rejected.
        QCOMPARE(sending->value->status(), TransferStatus::rejected);
    }

    // Follows two notices on the fake clock. The first arrives at 0 s and would leave at 5 s; the
    // second arrives at 3 s and has to stay until 8 s.
    void aNewNoticeGetsItsOwnTimeAndAnOldTimerNeverClearsIt() {
        ReceivingScene receiving;
        QVERIFY(receiving.open());
        UiScene &scene = receiving.scene;
        const Device &receiver = receiving.receiver;
        // Files of their own content: the receiver keeps its partial files by content.
        QVERIFY(
            receiving.receive({{u"a.txt"_qs, "a.txt!"}, {u"b.txt"_qs, "b.txt!"}, {u"c.txt"_qs, "c.txt!"}}));
        QTRY_VERIFY(scene.find(u"receiveOutcomeCard"_qs)->isVisible());
        QCOMPARE(textOf(scene, u"receiveOutcomeTitle"_qs), u"Received"_qs);
        // Three files of six bytes each make the 18 B; the card names the first of them.
        QCOMPARE(textOf(scene, u"receiveOutcomeDetail"_qs), u"studio · 3 items · 18 B"_qs);
        QCOMPARE(textOf(scene, u"receiveOutcomeFile"_qs), u"a.txt"_qs);
        const QString first = receiver.coordinator->receiveOutcome()->id();

        // A second receive 3 s later replaces the card and keeps it for 5 s from its own arrival; the first
        // card is seen leaving.
        QQuickItem *leaving = scene.find(u"receiveOutcomeLeaving"_qs);
        QVERIFY(leaving && !leaving->isVisible());
        // The spy is set up while the leaving card is hidden, so a count of 2 means that it was
        // shown once and hidden again.
        QSignalSpy leaves(leaving, &QQuickItem::visibleChanged);
        receiving.clock.advance(3s);
        QVERIFY(receiving.receive({{u"d.txt"_qs, "d.txt!"}}));
        QTRY_VERIFY(receiver.coordinator->receiveOutcome()->id() != first);
        QTRY_COMPARE(leaves.count(), 2);
        // The leaving card must still carry the old text while the main card already shows the new
        // one.
        QCOMPARE(textOf(leaving->findChild<QQuickItem *>(u"receiveOutcomeDetail"_qs)),
                 u"studio · 3 items · 18 B"_qs);
        QCOMPARE(textOf(scene, u"receiveOutcomeDetail"_qs), u"studio · 1 item · 6 B"_qs);
        // The clock stands at 5.5 s, past the first notice's deadline, so a timer left over from
        // it would have cleared the second.
        receiving.clock.advance(2500ms);
        QVERIFY(receiver.coordinator->receiveOutcome());
        QVERIFY(scene.find(u"receiveOutcomeCard"_qs)->isVisible());
        // At 7.9 s the notice is still there, and the last 100 ms bring the clock to exactly 8 s,
        // where it goes.
        receiving.clock.advance(2400ms);
        QVERIFY(receiver.coordinator->receiveOutcome());
        receiving.clock.advance(100ms);
        QVERIFY(!receiver.coordinator->receiveOutcome());
        QTRY_VERIFY(!scene.find(u"receiveOutcomeCard"_qs)->isVisible());
    }

    void dismissingClearsTheNoticeAndOpenAsksFirstForAProgram() {
        ReceivingScene receiving;
        QVERIFY(receiving.open());
        UiScene &scene = receiving.scene;
        const Device &receiver = receiving.receiver;
        // The name ending in .exe is what matters here; two bytes of content are enough.
        QVERIFY(receiving.receive({{u"setup.exe"_qs, "MZ"}}));
        QTRY_VERIFY(scene.find(u"receiveOutcomeOpen"_qs) &&
                    scene.find(u"receiveOutcomeOpen"_qs)->isVisible());
        QTest::qWait(300);

        // A program is not opened at once: the user is asked, and may cancel.
        scene.click(scene.find(u"receiveOutcomeOpen"_qs));
        QTRY_VERIFY(scene.find(u"vekDialogAction0"_qs) && scene.find(u"vekDialogAction0"_qs)->isVisible());
        QTest::qWait(300);
        // Action 0 cancels. The wait after it gives a wrongly sent open the time to show up before
        // the probe is checked.
        scene.click(scene.find(u"vekDialogAction0"_qs));
        QTest::qWait(300);
        QVERIFY(scene.probe().entries.filter(u"open:"_qs).isEmpty());
        scene.click(scene.find(u"receiveOutcomeOpen"_qs));
        QTRY_VERIFY(scene.find(u"vekDialogAction1"_qs) && scene.find(u"vekDialogAction1"_qs)->isVisible());
        QTest::qWait(300);
        scene.click(scene.find(u"vekDialogAction1"_qs));
        // Action 1 confirms. Exactly one entry is expected over both rounds, so the cancelled one
        // must not be made up for later.
        QTRY_COMPARE(scene.probe().entries.filter(u"open:"_qs).size(), 1);
        QVERIFY(scene.probe().entries.filter(u"open:"_qs).first().endsWith(u"/setup.exe"_qs));

        QTest::qWait(300);
        QQuickItem *leaving = scene.find(u"receiveOutcomeLeaving"_qs);
        // Created right before the click, so the two changes counted below, shown and hidden,
        // belong to this dismissal.
        QSignalSpy leaves(leaving, &QQuickItem::visibleChanged);
        scene.click(scene.find(u"receiveOutcomeDismiss"_qs));
        // The coordinator drops the outcome at once, while the card needs a moment to go, so only
        // the second check is retried.
        QVERIFY(!receiver.coordinator->receiveOutcome());
        QTRY_VERIFY(!scene.find(u"receiveOutcomeCard"_qs)->isVisible());
        // The card is seen leaving rather than vanishing.
        QTRY_COMPARE(leaves.count(), 2);
        QCOMPARE(textOf(leaving->findChild<QQuickItem *>(u"receiveOutcomeTitle"_qs)), u"Received"_qs);
        // It leaves looking as it was, its Open button included, but answers nothing.
        QVERIFY(leaving->findChild<QQuickItem *>(u"receiveOutcomeOpen"_qs)->property("interactive").toBool());
        // The whole leaving card is disabled rather than its button, which would otherwise change
        // its look on the way out.
        QVERIFY(!leaving->isEnabled());
    }
};

int main(int argc, char **argv) {
    // As the first step it precedes the QApplication, and the test object is made after both. The
    // value of qExec, zero when all passed, becomes the exit code.
    prepareQmlTesting();
    QApplication app(argc, argv);
    TestTransferOverlays test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_transfer_overlays.moc"
