/*
 * Sends files to fake peers through MultiTargetSendOrchestrator, with no network, and checks the
 * batch snapshots it reports and the batch it ends with. A test describes each peer's ending as a
 * Script. runBatch turns the scripts into a sendOne coroutine, collects each update and waits for
 * the final batch. Scripts, sessions and errors are all looked up by the string from
 * multiTargetKeyForPeer, so a script filed under another key is not found. Some tests skip
 * runBatch and build a batch by hand or pass their own sendOne.
 */
#include "tests/support/wait_for_task.h"
#include "zelvan_transfer/engine/transfer/multi_target_send.h"

#include <QTest>
#include <qcoro/qcorotimer.h>

using namespace transfer;

namespace {

// Peers share one address and port by default, so the fingerprint is what tells them apart.
PeerDevice peer(const QString &fingerprint, const QString &ip = u"127.0.0.1"_qs, int port = 53317) {
    return PeerDevice(
        {.fingerprint = fingerprint, .alias = u"peer "_qs + fingerprint, .ip = ip, .port = port});
}

// Two files of equal size, so a target's total is twice `size`: 100 gives 200 bytes per target.
OrderedMap<TransferFileMeta> files(qint64 size) {
    OrderedMap<TransferFileMeta> map;
    map.insert(u"f1"_qs, TransferFileMeta({.id = u"f1"_qs, .fileName = u"a.bin"_qs, .size = size}));
    map.insert(u"f2"_qs, TransferFileMeta({.id = u"f2"_qs, .fileName = u"b.bin"_qs, .size = size}));
    return map;
}

// How one fake target's send ends.
struct Script {
    std::optional<TransferStatus> status; // none: the send fails with an error
    QString error = u"TransferAuthException: PIN required or incorrect"_qs;
};

// Completing fills each file up to its total. With another status the files keep the progress they
// had in `start`, so a rejected session still shows its old counts.
TransferSession ended(const TransferSession &start, TransferStatus status) {
    OrderedMap<FileTransferProgress> progress;
    for (const auto &[id, file] : start.progressByFile())
        progress.insert(id, status == TransferStatus::completed
                                ? file.copyWith({.transferredBytes = file.totalBytes(),
                                                 .state = FileTransferState::completed})
                                : file);
    return start.copyWith(
        {.status = status, .progressByFile = progress, .finishedAt = QDateTime::currentDateTime()});
}

// A send that completes after a pause; `done` is set when it ends.
QCoro::Task<TransferSession> completeAfter(std::chrono::milliseconds pause, PeerDevice target,
                                           std::shared_ptr<bool> done) {
    QCoro::Task<> sleeping = QCoro::sleepFor(pause);
    // The coroutine is suspended here while its caller goes on. `target` and `done` are taken by
    // value, so the frame holds its own copies to use after the pause.
    co_await sleeping;
    *done = true;
    // A batch of one target is built just to get a well-formed starting session for it.
    const auto batch =
        MultiTargetSendBatch::initial(u"b"_qs, files(1), QDateTime::currentDateTime(), {target});
    co_return ended(*batch.sessionsByTarget().find(multiTargetKeyForPeer(target)), TransferStatus::completed);
}

struct Run {
    MultiTargetSendBatch final;
    QList<MultiTargetSendBatch> updates;
};

// Blocks until the batch has ended, which is why the lambdas below may capture these locals by
// reference.
Run runBatch(const QList<PeerDevice> &targets, const QHash<QString, Script> &scripts, qint64 fileSize = 100) {
    QList<MultiTargetSendBatch> updates;
    MultiTargetSendOrchestrator orchestrator;
    auto sendOne =
        [&](const PeerDevice &target, std::shared_ptr<CancelToken>,
            MultiTargetSendOrchestrator::ProgressCallback onProgress) -> QCoro::Task<TransferSession> {
        // A target without an entry gets a default Script, which has no status, so its send fails
        // with the default error.
        const Script script = scripts.value(multiTargetKeyForPeer(target));
        // Needs the orchestrator to have reported the initial batch before it starts a send:
        // constFirst() must not be called on an empty list. `script` and `start` are copies, and
        // `target`, a reference, is not used after the pause.
        const TransferSession start =
            updates.constFirst()
                .sessionsByTarget()
                .find(multiTargetKeyForPeer(target))
                ->copyWith({.sessionId = u"rx"_qs, .status = TransferStatus::transferring});
        onProgress(start);
        QCoro::Task<> pause = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await pause;
        // Thrown from inside the coroutine after progress was reported, so the failure arrives
        // when the task is awaited and not when sendOne is called.
        if (!script.status)
            throw std::runtime_error(script.error.toStdString());
        co_return ended(start, *script.status);
    };
    MultiTargetSendBatch final = waitForTask(orchestrator.send(
        u"broadcast_1"_qs, files(fileSize), [&](const MultiTargetSendBatch &batch) { updates.append(batch); },
        sendOne, targets));
    return {final, updates};
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name ending in _data adds.
class TestMultiTargetSend : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysTrimFingerprintsAndFallBackToAddress() {
        QCOMPARE(multiTargetKeyForPeer(peer(u"  ab  "_qs)), u"ab"_qs);
        // A fingerprint of spaces trims to nothing, so the key becomes ip:port.
        QCOMPARE(multiTargetKeyForPeer(peer(u" "_qs, u"192.168.1.20"_qs, 53317)), u"192.168.1.20:53317"_qs);
        const auto batch = MultiTargetSendBatch::initial(u"b"_qs, files(1), QDateTime::currentDateTime(),
                                                         {peer({}, u"10.0.0.2"_qs, 4000)});
        QCOMPARE(batch.sessionsByTarget().find(u"10.0.0.2:4000"_qs)->sessionId(), u"b_10.0.0.2:4000"_qs);
    }

    void sameDeviceTwiceOrNoTargetIsRefused_data() {
        QTest::addColumn<QList<PeerDevice>>("targets");
        QTest::newRow("empty") << QList<PeerDevice>{};
        // Both fingerprints trim to "ab", so the two peers would share one key in the batch.
        QTest::newRow("spaces only differ") << QList<PeerDevice>{peer(u"ab"_qs), peer(u" ab "_qs)};
    }
    void sameDeviceTwiceOrNoTargetIsRefused() {
        QFETCH(QList<PeerDevice>, targets);
        int sends = 0;
        auto sendOne = [&](const PeerDevice &, std::shared_ptr<CancelToken>,
                           MultiTargetSendOrchestrator::ProgressCallback) -> QCoro::Task<TransferSession> {
            // With no co_await or co_return this lambda is a plain function, so the count rises at
            // the call itself, even if the returned task were never awaited.
            ++sends;
            throw std::runtime_error("never");
        };
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, waitForTask(MultiTargetSendOrchestrator().send(
                                                            u"b"_qs, files(1), {}, sendOne, targets)));
        QCOMPARE(sends, 0);
    }

    void finalStatusFollowsTheTargets_data() {
        QTest::addColumn<QList<int>>(
            "outcomes"); // a TransferStatus, or -1 for a send that fails with an error
        QTest::addColumn<MultiTargetSendStatus>("expected");
        // A negative number stands apart from the statuses, so one list of ints can hold both
        // kinds of outcome.
        const int failedWithError = -1;
        QTest::newRow("all completed")
            << QList<int>{int(TransferStatus::completed), int(TransferStatus::completed)}
            << MultiTargetSendStatus::completed;
        QTest::newRow("one error") << QList<int>{int(TransferStatus::completed), failedWithError}
                                   << MultiTargetSendStatus::partialFailure;
        QTest::newRow("all rejected")
            << QList<int>{int(TransferStatus::rejected), int(TransferStatus::rejected)}
            << MultiTargetSendStatus::rejected;
        QTest::newRow("all cancelled")
            << QList<int>{int(TransferStatus::cancelled), int(TransferStatus::cancelled)}
            << MultiTargetSendStatus::cancelled;
        // No target completed and the two endings differ, so neither rejected nor cancelled
        // describes the whole batch.
        QTest::newRow("rejected and cancelled")
            << QList<int>{int(TransferStatus::rejected), int(TransferStatus::cancelled)}
            << MultiTargetSendStatus::failed;
        QTest::newRow("completed and rejected")
            << QList<int>{int(TransferStatus::completed), int(TransferStatus::rejected)}
            << MultiTargetSendStatus::partialFailure;
    }
    void finalStatusFollowsTheTargets() {
        QFETCH(QList<int>, outcomes);
        QFETCH(MultiTargetSendStatus, expected);
        QList<PeerDevice> targets;
        QHash<QString, Script> scripts;
        for (int index = 0; index < outcomes.size(); ++index) {
            targets << peer(u"fp"_qs + QString::number(index));
            // Script{} leaves the status empty, which makes sendOne throw. Outcomes {completed,
            // -1} give fp0 a normal end and fp1 an error.
            scripts.insert(u"fp"_qs + QString::number(index),
                           outcomes.at(index) < 0 ? Script{} : Script{TransferStatus(outcomes.at(index))});
        }
        const Run run = runBatch(targets, scripts);

        QCOMPARE(run.final.status(), expected);
        QVERIFY(run.final.isTerminal());
        QVERIFY(run.final.finishedAt().has_value());
        QVERIFY(!run.updates.constFirst().finishedAt().has_value());
        QCOMPARE(run.updates.constFirst().status(), MultiTargetSendStatus::waitingAccept);
        QVERIFY(run.updates.constLast().finishedAt().has_value());
        for (int index = 0; index < outcomes.size(); ++index) {
            if (outcomes.at(index) >= 0)
                continue;
            const QString key = u"fp"_qs + QString::number(index);
            const TransferSession *failed = run.final.sessionsByTarget().find(key);
            QCOMPARE(failed->status(), TransferStatus::failed);
            QCOMPARE(*run.final.errorsByTarget().find(key),
                     u"TransferAuthException: PIN required or incorrect"_qs);
            // The error text must reach each file of the failed target as well as the batch's own
            // error map.
            for (const auto &[id, file] : failed->progressByFile()) {
                QCOMPARE(file.state(), FileTransferState::failed);
                QCOMPARE(file.errorMessage(),
                         std::optional(u"TransferAuthException: PIN required or incorrect"_qs));
            }
        }
    }

    void derivedValuesOfAMixedBatch() {
        auto batch = MultiTargetSendBatch::initial(u"b"_qs, files(100), QDateTime::currentDateTime(),
                                                   {peer(u"a"_qs), peer(u"b"_qs)});
        // 2 targets x 2 files x 100 bytes.
        QCOMPARE(batch.totalBytes(), 400);
        const TransferSession a = *batch.sessionsByTarget().find(u"a"_qs);
        batch = batch.withTargetSession(
            u"a"_qs, ended(a, TransferStatus::completed).copyWith({.speedBytesPerSec = 50}));
        // One target done, the other still waiting for its receiver: waiting, not transferring.
        QCOMPARE(batch.status(), MultiTargetSendStatus::waitingAccept);
        QCOMPARE(batch.completedTargetCount(), 1);
        QCOMPARE(batch.terminalTargetCount(), 1);
        QVERIFY(!batch.isTerminal());
        // Target a has its 200 bytes and b has none: 200 / 400.
        QCOMPARE(batch.overallProgress(), 0.5);
        // Copied out of the batch, because find() points into it and the batch is replaced in the
        // next statement.
        const TransferSession b = *batch.sessionsByTarget().find(u"b"_qs);
        batch = batch.withTargetSession(
            u"b"_qs, b.copyWith({.status = TransferStatus::transferring, .speedBytesPerSec = 30}));
        QCOMPARE(batch.status(), MultiTargetSendStatus::transferring);
        // The finished target's last rate no longer counts.
        QCOMPARE(batch.speedBytesPerSec(), 30.0);
        // A key that is not in the batch must not add an error entry.
        QCOMPARE(batch.withTargetFailure(u"missing"_qs, u"x"_qs, QDateTime()).errorsByTarget().size(), 0);
    }

    // The caller's update callback throws while another target is still sending: the send fails with that
    // error only once every target has ended, since their sends still report into the batch.
    void anUpdateThatThrowsWaitsForTheOtherTargets() {
        const auto slowDone = std::make_shared<bool>(false);
        auto sendOne = [slowDone](const PeerDevice &target, std::shared_ptr<CancelToken>,
                                  MultiTargetSendOrchestrator::ProgressCallback) {
            // The gap between 1 ms and 100 ms opens the window in which onUpdate throws: fast has
            // ended and slow has not.
            const bool slow = target.fingerprint() == u"slow"_qs;
            return completeAfter(std::chrono::milliseconds(slow ? 100 : 1), target,
                                 slow ? slowDone : std::make_shared<bool>());
        };
        auto onUpdate = [](const MultiTargetSendBatch &batch) {
            if (isTerminal(batch.sessionsByTarget().find(u"fast"_qs)->status()) &&
                !isTerminal(batch.sessionsByTarget().find(u"slow"_qs)->status()))
                throw std::runtime_error("the listener broke");
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(MultiTargetSendOrchestrator().send(
                                                         u"b"_qs, files(1), onUpdate, sendOne,
                                                         {peer(u"fast"_qs), peer(u"slow"_qs)})));
        // The flag is set only after slow's pause, so it would still be false here if send() had
        // failed as soon as the listener threw.
        QVERIFY(*slowDone);
    }

    void emptyBatchProgressCountsOnlyWhenCompleted() {
        // With files of 0 bytes there is no ratio to compute, so progress has to follow the
        // status: 0 while waiting, 1 once completed.
        const Run run = runBatch({peer(u"a"_qs)}, {{u"a"_qs, Script{TransferStatus::completed}}}, 0);
        QCOMPARE(run.updates.constFirst().overallProgress(), 0.0);
        QCOMPARE(run.final.overallProgress(), 1.0);
    }
};

// The macro creates a QCoreApplication, whose event loop the sleepFor timers need. The moc include
// below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestMultiTargetSend)
#include "test_multi_target_send.moc"
