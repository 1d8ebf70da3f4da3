#include "zelvan_transfer/engine/http/io_thread.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <vector>

using transfer::IoThread;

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
        IoThread &lane = files ? IoThread::instance() : IoThread::hashing();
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
            IoThread::parallel().post([&] {
                ++started;
                for (int waited = 0; started < 3 && waited < 5'000; ++waited)
                    QThread::msleep(1);
                if (started == 3)
                    ++metTheOthers;
            });
        }
        QTRY_COMPARE_WITH_TIMEOUT(metTheOthers.load(), 3, 10'000);
    }

    // The result comes back on the caller's thread, and only while its owner is still there.
    void resultReachesTheCallerWhileItsOwnerLives_data() {
        QTest::addColumn<bool>("ownerGone");
        QTest::newRow("owner there") << false;
        QTest::newRow("owner gone") << true;
    }
    void resultReachesTheCallerWhileItsOwnerLives() {
        QFETCH(bool, ownerGone);
        auto *owner = new QObject;
        std::atomic<bool> release = false;
        IoThread::instance().post([&release] {
            while (!release)
                QThread::msleep(1);
        });
        std::optional<int> answer;
        QThread *answeredOn = nullptr;
        transfer::runOffLoop<int>(
            owner, [] { return 42; },
            [&](int value) {
                answer = value;
                answeredOn = QThread::currentThread();
            });
        if (ownerGone)
            delete owner;
        release = true;
        std::atomic<bool> drained = false;
        IoThread::instance().post([&drained] { drained = true; });
        QTRY_VERIFY(drained);
        // The answer, if any, is queued on this loop by now.
        QCoreApplication::processEvents();
        if (ownerGone) {
            QCOMPARE(answer, std::nullopt);
        } else {
            QTRY_COMPARE(answer, std::optional<int>(42));
            QCOMPARE(answeredOn, QThread::currentThread());
            delete owner;
        }
    }
};

QTEST_GUILESS_MAIN(TestIoLanes)
#include "test_io_lanes.moc"
