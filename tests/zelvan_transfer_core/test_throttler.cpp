#include "tests/support/fake_clock.h"
#include "tests/support/fake_throttle_scheduler.h"
#include "zelvan_transfer/core/transfer/throttler.h"

#include <QTest>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using transfer::Throttler;

namespace {

template <typename T>
struct Fixture {
    FakeClock time;
    FakeScheduler timers;
    QList<T> emitted;
    Throttler<T> throttler{1500ms, [this](const T &value) { emitted << value; }, time.clock(),
                           timers.scheduler()};
};

} // namespace

class TestThrottler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void burstGivesFirstAndNewest() {
        Fixture<int> f;
        f.time.set(0ms);
        f.throttler.submit(1);
        QCOMPARE(f.emitted, QList<int>{1});

        f.time.set(100ms);
        f.throttler.submit(2);
        f.time.set(200ms);
        f.throttler.submit(3);
        f.time.set(300ms);
        f.throttler.submit(4);
        QCOMPARE(f.emitted, QList<int>{1});
        // One timer, due 1500 ms after the first emission; later submits do not move it.
        QCOMPARE(f.timers.scheduled().size(), 1);
        QCOMPARE(f.timers.scheduled().first()->delay, 1400ms);

        f.time.set(1500ms);
        f.timers.fireLast();
        QCOMPARE(f.emitted, (QList<int>{1, 4}));

        // The trailing emission starts the next interval.
        f.time.set(1600ms);
        f.throttler.submit(5);
        QCOMPARE(f.emitted, (QList<int>{1, 4}));
        QCOMPARE(f.timers.scheduled().size(), 2);
        QCOMPARE(f.timers.scheduled().last()->delay, 1400ms);
    }

    void valueAtTheBoundaryGoesOutAtOnce() {
        Fixture<int> f;
        f.time.set(0ms);
        f.throttler.submit(1);
        f.time.set(100ms);
        f.throttler.submit(2);
        // The timer is late; a submit exactly one interval on emits itself and drops the older value.
        f.time.set(1500ms);
        f.throttler.submit(3);
        QCOMPARE(f.emitted, (QList<int>{1, 3}));
        QVERIFY(f.timers.scheduled().first()->cancelled);
    }

    void cancelPendingDropsTheValue() {
        Fixture<int> f;
        f.throttler.submit(1);
        f.time.set(10ms);
        f.throttler.submit(2);
        f.throttler.cancelPending();
        QVERIFY(f.timers.scheduled().first()->cancelled);
        QCOMPARE(f.emitted, QList<int>{1});
        // The last emission still counts: a value within the interval waits again.
        f.time.set(20ms);
        f.throttler.submit(3);
        QCOMPARE(f.emitted, QList<int>{1});
        QCOMPARE(f.timers.scheduled().size(), 2);
    }

    void markEmittedMakesTheNextValueWait() {
        Fixture<int> f;
        f.throttler.markEmitted();
        f.time.set(10ms);
        f.throttler.submit(1);
        QVERIFY(f.emitted.isEmpty());
        QCOMPARE(f.timers.scheduled().size(), 1);
        QCOMPARE(f.timers.scheduled().first()->delay, 1490ms);
    }

    void absentValueCanWait() {
        Fixture<std::optional<int>> f;
        f.throttler.submit(1);
        f.time.set(10ms);
        f.throttler.submit(std::nullopt);
        f.time.set(1500ms);
        f.timers.fireLast();
        QCOMPARE(f.emitted, (QList<std::optional<int>>{1, std::nullopt}));
    }

    // The default scheduler runs on the event loop, where a throwing emit must not escape, and a
    // destroyed throttler leaves no timer behind.
    void defaultSchedulerOnTheEventLoop() {
        QList<int> emitted;
        Throttler<int> throttler(20ms, [&](const int &value) {
            emitted << value;
            if (value == 2)
                throw std::runtime_error("emit failed");
        });
        throttler.submit(1);
        throttler.submit(2);
        QTest::ignoreMessage(QtWarningMsg, "Throttled emission failed: emit failed");
        QTRY_COMPARE(emitted, (QList<int>{1, 2}));
        throttler.submit(3);
        QTRY_COMPARE(emitted, (QList<int>{1, 2, 3}));

        {
            Throttler<int> dropped(20ms, [&](const int &value) { emitted << value; });
            dropped.submit(10);
            dropped.submit(11);
        }
        QTest::qWait(100);
        QCOMPARE(emitted, (QList<int>{1, 2, 3, 10}));
    }
};

QTEST_GUILESS_MAIN(TestThrottler)
#include "test_throttler.moc"
