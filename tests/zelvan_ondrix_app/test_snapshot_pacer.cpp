/*
 * Checks with a hand-set clock and hand-fired timers how transfer snapshots are thinned out, so no
 * test waits for real time. A data row is a script: a step sets the clock and then offers a
 * snapshot, fires a timer or clears the pacer. Whatever the pacer passes on is collected as text
 * and compared at the end. Progress that comes too soon after the session's last delivery is held,
 * with newer progress replacing older, whereas a change of status passes at once and discards what
 * was held.
 */
#include "tests/support/fake_clock.h"
#include "tests/support/fake_throttle_scheduler.h"
#include "tests/support/one_file_session.h"
#include "zelvan_ondrix/app/snapshot_pacer.h"

#include <QTest>

using namespace ondrix;
using namespace std::chrono_literals;
using transfer::TransferDirection;
using transfer::TransferSession;
using transfer::TransferStatus;

namespace {

// Read in both directions, from word to status for the steps and from status to word for the
// output, so no status may appear twice.
const QHash<QString, TransferStatus> statuses{{u"waiting"_qs, TransferStatus::waitingAccept},
                                              {u"transferring"_qs, TransferStatus::transferring},
                                              {u"completed"_qs, TransferStatus::completed}};

} // namespace

class TestSnapshotPacer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each step: "<ms> <session> <status> <bytes>" offers a snapshot of a receive at that moment, "<ms> fire"
    // runs the timer scheduled last, "<ms> clear" clears. Delivered snapshots read "<session> <status>
    // <bytes>".
    void pacesProgressAndPassesTheRestAtOnce_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("delivered");
        // Snapshot 1 passes at 0, 2 is held at 30 and replaced by 3 at 60, and the timer at 100
        // delivers 3 alone.
        QTest::newRow("progress within the interval: the newest, once, at its end")
            << QStringList{u"0 a transferring 1"_qs, u"30 a transferring 2"_qs, u"60 a transferring 3"_qs,
                           u"100 fire"_qs}
            << QStringList{u"a transferring 1"_qs, u"a transferring 3"_qs};
        QTest::newRow("progress after the interval goes at once")
            << QStringList{u"0 a transferring 1"_qs, u"150 a transferring 2"_qs}
            << QStringList{u"a transferring 1"_qs, u"a transferring 2"_qs};
        // Snapshot 1 passes after 10 ms because its status is new. Snapshot 2 is held, then
        // dropped when "completed" passes at 60, so the timer at 100 has nothing to deliver.
        QTest::newRow("a new status goes at once and what was held never")
            << QStringList{u"0 a waiting 0"_qs, u"10 a transferring 1"_qs, u"30 a transferring 2"_qs,
                           u"60 a completed 3"_qs, u"100 fire"_qs}
            << QStringList{u"a waiting 0"_qs, u"a transferring 1"_qs, u"a completed 3"_qs};
        // Session a last passed at 0 and b at 50, so a's held snapshot is due at 100 and b's at
        // 150.
        QTest::newRow("each transfer keeps its own pace")
            << QStringList{u"0 a transferring 1"_qs,
                           u"50 b transferring 1"_qs,
                           u"60 a transferring 2"_qs,
                           u"70 b transferring 2"_qs,
                           u"100 fire"_qs,
                           u"150 fire"_qs}
            << QStringList{u"a transferring 1"_qs, u"b transferring 1"_qs, u"a transferring 2"_qs,
                           u"b transferring 2"_qs};
        QTest::newRow("clear drops what was held")
            << QStringList{u"0 a transferring 1"_qs, u"30 a transferring 2"_qs, u"40 clear"_qs,
                           u"100 fire"_qs}
            << QStringList{u"a transferring 1"_qs};
    }
    void pacesProgressAndPassesTheRestAtOnce() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, delivered);
        FakeClock time;
        FakeScheduler timers;
        QStringList seen;
        SnapshotPacer pacer(
            [&](const TransferSession &session) {
                seen << u"%1 %2 %3"_qs.arg(session.sessionId(), statuses.key(session.status()))
                            .arg(session.transferredBytes());
            },
            time.clock(), timers.scheduler());
        for (const QString &step : std::as_const(steps)) {
            const QStringList parts = step.split(u' ');
            // The clock moves before the step runs, because the pacer judges an offer by the time
            // it reads then.
            time.set(std::chrono::milliseconds(parts[0].toInt()));
            // Commands stand where a session id would, so no session in a script can be called
            // "fire" or "clear".
            if (parts[1] == u"fire")
                timers.fireLast();
            else if (parts[1] == u"clear")
                pacer.clear();
            else
                pacer.offer(sessionOf(TransferDirection::receive, statuses.value(parts[2]),
                                      parts[3].toLongLong(), 100)
                                .copyWith({.sessionId = parts[1]}));
        }
        QCOMPARE(seen, delivered);
    }
};

QTEST_GUILESS_MAIN(TestSnapshotPacer)
#include "test_snapshot_pacer.moc"
