#include "tests/support/fake_clock.h"
#include "zelvan_transfer/core/security/pin_guard.h"

#include <QTest>

using namespace std::chrono_literals;
using transfer::PinGuard;

class TestPinGuard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comparesWholePins_data() {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << u"1234"_qs << true;
        QTest::newRow("one longer") << u"12345"_qs << false;
        QTest::newRow("one shorter") << u"123"_qs << false;
        QTest::newRow("last differs") << u"1235"_qs << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("prefix then nul") << u"1234\u0000"_qs << false;
    }

    void comparesWholePins() {
        QFETCH(QString, candidate);
        QFETCH(bool, equal);
        QCOMPARE(transfer::pinEquals(candidate, u"1234"), equal);
    }

    void locksOutAnAddressAfterFiveWrongPins() {
        FakeClock clock;
        PinGuard guard(clock.clock());
        const QString guesser = u"10.0.0.9"_qs;
        for (int i = 0; i < 4; ++i)
            QVERIFY(!guard.check(guesser, u"0000", u"1234"));
        QVERIFY(guard.check(guesser, u"1234", u"1234")); // a right PIN clears the count
        for (int i = 0; i < 5; ++i)
            QVERIFY(!guard.check(guesser, u"0000", u"1234"));

        QVERIFY(!guard.check(guesser, u"1234", u"1234"));        // locked: even the right PIN is refused
        QVERIFY(guard.check(u"10.0.0.10"_qs, u"1234", u"1234")); // other addresses are not affected
        clock.set(999ms);
        QVERIFY(!guard.check(guesser, u"1234", u"1234"));
        clock.set(1000ms);
        QVERIFY(guard.check(guesser, u"1234", u"1234"));
    }

    void lockoutDoublesUpToFiveMinutes() {
        FakeClock clock;
        PinGuard guard(clock.clock());
        const QString guesser = u"10.0.0.9"_qs;
        for (int i = 0; i < 4; ++i)
            QVERIFY(!guard.check(guesser, u"0000", u"1234"));
        std::chrono::milliseconds now{0};
        const QList<std::chrono::seconds> lockouts{1s, 2s, 4s, 8s, 16s, 32s, 64s, 128s, 256s, 300s, 300s};
        for (const auto lockout : lockouts) {
            QVERIFY(!guard.check(guesser, u"0000", u"1234"));
            clock.set(now + lockout - 1ms);
            QVERIFY(!guard.check(guesser, u"0000", u"1234")); // refused unchecked: does not count
            now += lockout;
            clock.set(now);
        }
        QVERIFY(guard.check(guesser, u"1234", u"1234"));
    }
};

QTEST_GUILESS_MAIN(TestPinGuard)
#include "test_pin_guard.moc"
