/*
 * Feeds lists of transfer sessions to the foreground service and compares the start, update and
 * stop requests it makes. The Fixture takes the platform's place and records each request as one
 * line of text; the test moves the clock and fires the timers itself, so the throttling is checked
 * without waiting.
 */
#include "tests/support/fake_clock.h"
#include "tests/support/fake_throttle_scheduler.h"
#include "tests/support/one_file_session.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/platform/transfer_foreground_service.h"

#include <QTest>

using namespace std::chrono_literals;
using ondrix::TransferForegroundService;
using transfer::TransferDirection;
using transfer::TransferSession;
using transfer::TransferStatus;

namespace {

TransferSession active(TransferDirection direction, qint64 done, qint64 size, double speed) {
    return sessionOf(direction, TransferStatus::transferring, done, size, speed);
}

// The service with a recorded platform, a clock and timers the test moves.
struct Fixture {
    // The service comes last because its initializer uses the clock and the scheduler and its
    // lambdas write to the two records; members are built in this order and destroyed in reverse.
    // The lambdas hold this, so a Fixture must stay where it was built.
    FakeClock time;
    FakeScheduler timers;
    QStringList requests; // "action payload"
    int permissionRequests = 0;
    TransferForegroundService service{
        [this](QString action, nlohmann::ordered_json payload) -> QCoro::Task<> {
            requests << action + u' ' + QString::fromStdString(payload.dump());
            co_return;
        },
        [this]() -> QCoro::Task<bool> {
            ++permissionRequests;
            co_return true;
        },
        time.clock(), timers.scheduler()};
};

QString payload(int count, double speed, const QString &progress, const QString &title,
                const QString &speedText) {
    // The speed goes through JSON to get its spelling, 2048 as 2048.0, while progress comes in
    // ready-made, a number or null.
    return uR"({"activeCount":%1,"bytesPerSecond":%2,"progress":%3,"title":"%4","text":"%1 个传输 · %5"})"_qs
        .arg(QString::number(count), QString::fromStdString(nlohmann::ordered_json(speed).dump()), progress,
             title, speedText);
}

} // namespace

class TestTransferForegroundService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startThenThrottledUpdatesThenStop() {
        Fixture f;
        f.service.syncActiveSessions({active(TransferDirection::send, 0, 1000, 0)});
        // All ten updates come within 1500 ms of the start and are held. The one timer dates from
        // the first, at 100 ms: 1500 - 100 = 1400.
        for (int i = 1; i <= 10; ++i) {
            f.time.set(i * 100ms);
            f.service.syncActiveSessions({active(TransferDirection::send, i * 100, 1000, 2048)});
        }
        QCOMPARE(f.requests.size(), 1);
        QCOMPARE(f.timers.scheduled().size(), 1);
        QCOMPARE(f.timers.scheduled().first()->delay, 1400ms);

        f.time.set(1500ms);
        f.timers.fireLast();
        f.service.syncActiveSessions({});
        f.service.syncActiveSessions({});

        // The update carries the last held state, 1000 of 1000, not the first, 100 of 1000. The
        // second empty list adds no second stop.
        QCOMPARE(f.requests,
                 (QStringList{
                     u"start "_qs + payload(1, 0, u"0.0"_qs, u"正在发送文件"_qs, u"0 B/s"_qs),
                     u"update "_qs + payload(1, 2048, u"1.0"_qs, u"正在发送文件"_qs, u"2.0 KB/s"_qs),
                     u"stop "_qs + payload(0, 0, u"null"_qs, u"正在接收文件"_qs, u"0 B/s"_qs),
                 }));
        QCOMPARE(f.permissionRequests, 1);
        QVERIFY(!f.service.isRunning());
    }

    void mixedDirectionsAndEmptySizes() {
        Fixture f;
        // Both sizes are 0, so there is no ratio and progress is null; the speeds add up, 1000 +
        // 536 = 1536, or 1.5 KB/s.
        f.service.syncActiveSessions(
            {active(TransferDirection::send, 0, 0, 1000), active(TransferDirection::receive, 0, 0, 536)});
        QCOMPARE(f.requests, QStringList{u"start "_qs +
                                         payload(2, 1536, u"null"_qs, u"正在传输文件"_qs, u"1.5 KB/s"_qs)});
    }

    void heldUpdateAfterStopIsDropped() {
        Fixture f;
        f.service.syncActiveSessions({active(TransferDirection::receive, 0, 10, 0)});
        f.time.set(100ms);
        f.service.syncActiveSessions({active(TransferDirection::receive, 5, 10, 0)});
        waitForTask(f.service.shutdown());
        QVERIFY(f.timers.scheduled().last()->cancelled);
        // Runs the cancelled callback anyway; neither it nor the second shutdown may add to the
        // start and the stop.
        f.timers.scheduled().last()->callback();
        waitForTask(f.service.shutdown());

        QCOMPARE(f.requests.size(), 2);
        QVERIFY(f.requests.last().startsWith(u"stop "_qs));
        // A stopped service can start again, without asking for the permission a second time.
        f.service.syncActiveSessions({active(TransferDirection::receive, 0, 10, 0)});
        QVERIFY(f.requests.last().startsWith(u"start "_qs));
        QCOMPARE(f.permissionRequests, 1);
    }
};

QTEST_GUILESS_MAIN(TestTransferForegroundService)
#include "test_transfer_foreground_service.moc"
