#include "zelvan_transfer/engine/http/work_lanes.h"

#include <QPointer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

using transfer::WorkLane;

class TestIoLanes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Writes and streamed hashes rely on their lane's order; a task that throws ends alone, and the lane
    // goes on with the next.
    void orderedLaneKeepsOrderPastAThrowingTask_data() {
        QTest::addColumn<bool>("files");
        QTest::newRow("files") << true;
        QTest::newRow("hashing") << false;
    }
    void orderedLaneKeepsOrderPastAThrowingTask() {
        QFETCH(bool, files);
        WorkLane &lane = files ? WorkLane::files() : WorkLane::hashing();
        std::vector<int> ran;
        std::atomic<bool> done = false;
        for (int index = 0; index < 50; ++index) {
            lane.post([&ran, index] {
                if (index == 10)
                    throw std::runtime_error("disk gone");
                ran.push_back(index);
            });
        }
        lane.post([&done] { done = true; });
        QTRY_VERIFY(done);
        std::vector<int> expected;
        for (int index = 0; index < 50; ++index)
            if (index != 10)
                expected.push_back(index);
        QVERIFY(ran == expected);
    }

    // The hashes of a send run side by side: each of these tasks waits until all three have started.
    void parallelLaneRunsSeveralAtOnce() {
        std::atomic<int> started = 0;
        std::atomic<int> metTheOthers = 0;
        for (int task = 0; task < 3; ++task) {
            WorkLane::parallel().post([&] {
                ++started;
                for (int waited = 0; started < 3 && waited < 20'000; ++waited)
                    QThread::msleep(1);
                if (started == 3)
                    ++metTheOthers;
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(metTheOthers.load(), 3, 30'000);
    }

    // The result of work done on a lane comes back on the caller's own thread.
    void resultComesBackOnTheCallersThread() {
        std::optional<QThread *> workedOn;
        QThread *answeredOn = nullptr;
        transfer::runOffLoop<QThread *>(
            WorkLane::parallel(), [] { return QThread::currentThread(); },
            [&](QThread *lane) {
                workedOn = lane;
                answeredOn = QThread::currentThread();
            });
        QTRY_VERIFY(workedOn.has_value());
        QVERIFY(*workedOn != QThread::currentThread());
        QCOMPARE(answeredOn, QThread::currentThread());
    }

    // An answer for an object that went while the work ran is dropped.
    void answerReachesItsOwnerOnlyWhileItLives_data() {
        QTest::addColumn<bool>("ownerGone");
        QTest::newRow("owner there") << false;
        QTest::newRow("owner gone") << true;
    }
    void answerReachesItsOwnerOnlyWhileItLives() {
        QFETCH(bool, ownerGone);
        auto owner = std::make_unique<QObject>();
        std::atomic<bool> release = false;
        WorkLane::files().post([&release] {
            while (!release)
                QThread::msleep(1);
        });
        std::atomic<bool> posted = false;
        bool answered = false;
        WorkLane::files().post(
            [loop = transfer::currentLoop(), guard = QPointer<QObject>(owner.get()), &posted, &answered] {
                transfer::postToLoop(loop, guard, [&answered] { answered = true; });
                posted = true;
            });
        if (ownerGone)
            owner.reset();
        release = true;
        QTRY_VERIFY(posted);
        // The answer, if any, is queued on this loop by now.
        QCoreApplication::processEvents();
        QCOMPARE(answered, !ownerGone);
    }
};

QTEST_GUILESS_MAIN(TestIoLanes)
#include "test_io_lanes.moc"
