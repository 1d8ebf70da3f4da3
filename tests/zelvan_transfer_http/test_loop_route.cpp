#include "zelvan_transfer/engine/http/work_lanes.h"

#include <QTest>
#include <optional>

using transfer::LoopRoute;

class TestLoopRoute : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Work on another thread answers to the loop it came from; once that loop has ended, the answer is
    // dropped at once rather than queued for a loop that is gone.
    void postRunsOnItsLoopOrIsDroppedOnceTheLoopEnded_data() {
        QTest::addColumn<bool>("ended");
        QTest::newRow("loop running") << false;
        QTest::newRow("loop ended") << true;
    }
    void postRunsOnItsLoopOrIsDroppedOnceTheLoopEnded() {
        QFETCH(bool, ended);
        QThread thread;
        thread.start();
        QObject onThread;
        onThread.moveToThread(&thread);
        std::optional<LoopRoute> route;
        QMetaObject::invokeMethod(
            &onThread, [&] { route = transfer::currentLoop(); }, Qt::BlockingQueuedConnection);
        if (ended) {
            thread.quit();
            thread.wait();
        }

        std::atomic<QThread *> ranOn = nullptr;
        const auto captured = std::make_shared<int>();
        std::atomic<bool> posted = false;
        // Posted from the I/O thread, as the engine's results are.
        transfer::WorkLane::files().post([&, captured] {
            route->post([&ranOn, captured] { ranOn = QThread::currentThread(); });
            posted = true;
        });
        QTRY_VERIFY(posted);
        if (ended) {
            QTRY_COMPARE(captured.use_count(), 1);
            QCOMPARE(ranOn.load(), nullptr);
        } else {
            QTRY_COMPARE(ranOn.load(), &thread);
        }
        thread.quit();
        thread.wait();
    }
};

QTEST_GUILESS_MAIN(TestLoopRoute)
#include "test_loop_route.moc"
