/*
 * Checks that ZelvanSerialQueue runs coroutine jobs one at a time in the order of the run calls,
 * starting them on a later turn of the event loop and not inside run. Each call hands back a task
 * with that job's own value or exception. The tests record what the jobs do in local variables
 * captured by reference, then turn the event loop with waitForTask or QTRY_COMPARE and compare the
 * record.
 */
#include "tests/support/wait_for_task.h"
#include "zelvan/storage/serial_queue.h"

#include <QCoro/QCoroTimer>
#include <QTest>
#include <chrono>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A job that logs its start, yields to the event loop for a while, logs its end and returns `value`.
auto loggedJob(QStringList &log, const QString &name, int value) {
    // A lambda coroutine reads its captures from the closure object, not from its own frame.
    // Whoever runs the job must keep the closure alive until the coroutine ends, since name and
    // value are read again after the sleep. The log is held by reference and must outlive the job
    // as well.
    return [&log, name, value]() -> QCoro::Task<int> {
        log << name + u" start"_qs;
        // The pause gives a second job the chance to start too early, which would show in the log
        // as "b start" before "a end".
        co_await QCoro::sleepFor(5ms);
        log << name + u" end"_qs;
        co_return value;
    };
}

} // namespace

class TestSerialQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void taskStartsOnLaterTurnAndSeesStateThen() {
        ZelvanSerialQueue queue;
        int shared = 1;
        int seen = 0;
        auto result = queue.run([&]() -> QCoro::Task<int> {
            seen = shared;
            co_return shared * 10;
        });
        // run has returned but the job has not begun, so seen is still 0.
        QCOMPARE(seen, 0);
        // Changed before the event loop turns, so the job reads 2 and not the 1 that was there at
        // the call: 2 * 10 gives 20.
        shared = 2;
        QCOMPARE(waitForTask(result), 20);
        QCOMPARE(seen, 2);
    }

    void jobsRunOneAfterAnotherInCallOrder() {
        ZelvanSerialQueue queue;
        QStringList log;
        auto first = queue.run(loggedJob(log, u"a"_qs, 1));
        auto second = queue.run(loggedJob(log, u"b"_qs, 2));
        auto third = queue.run(loggedJob(log, u"c"_qs, 3));

        // The last job is awaited first, and its result can only arrive once the two before it
        // have finished.
        QCOMPARE(waitForTask(third), 3);
        QCOMPARE(waitForTask(first), 1);
        QCOMPARE(waitForTask(second), 2);
        QCOMPARE(log, (QStringList{u"a start"_qs, u"a end"_qs, u"b start"_qs, u"b end"_qs, u"c start"_qs,
                                   u"c end"_qs}));
    }

    void failedJobFailsOnlyItsOwnResult() {
        ZelvanSerialQueue queue;
        // This job fails after suspending, so its exception comes out of a task that is already
        // running.
        auto failing = queue.run([]() -> QCoro::Task<> {
            co_await QCoro::sleepFor(1ms);
            throw std::runtime_error("disk gone");
        });
        // With no co_await or co_return in its body this lambda is an ordinary function. The
        // exception leaves the call itself and no task is ever returned, so the queue has to catch
        // around the call as well as around the await.
        auto throwingBeforeSuspend = queue.run([]() -> QCoro::Task<> { throw std::logic_error("at once"); });
        bool laterRan = false;
        auto later = queue.run([&]() -> QCoro::Task<> {
            laterRan = true;
            co_return;
        });

        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitForTask(failing));
        QVERIFY_THROWS_EXCEPTION(std::logic_error, waitForTask(throwingBeforeSuspend));
        waitForTask(later);
        QVERIFY(laterRan);
    }

    void queuedJobsOutliveTheQueueAndItsResults() {
        // Declared outside the inner scope because the jobs still write to it after the queue is
        // gone.
        QStringList log;
        {
            ZelvanSerialQueue queue;
            // The returned task is dropped at once, which must not cancel the job.
            queue.run(loggedJob(log, u"a"_qs, 1));
            queue.run(loggedJob(log, u"b"_qs, 2));
        }
        // With no task left to wait for, this turns the event loop until both jobs have logged
        // their start and end, or the time limit passes.
        QTRY_COMPARE(log.size(), 4);
        QCOMPARE(log, (QStringList{u"a start"_qs, u"a end"_qs, u"b start"_qs, u"b end"_qs}));
    }
};

QTEST_GUILESS_MAIN(TestSerialQueue)
#include "test_serial_queue.moc"
