#include "tests/support/fake_clock.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"

#include <QTest>

using namespace std::chrono_literals;
using transfer::SpeedMeter;

namespace {

struct Chunk {
    std::chrono::milliseconds at;
    qint64 bytes;
};

} // namespace

Q_DECLARE_METATYPE(QList<Chunk>)

class TestSpeedMeter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rate_data() {
        QTest::addColumn<QList<Chunk>>("chunks");
        QTest::addColumn<double>("expected");

        const QList<Chunk> first{{0ms, 1'000'000}, {1000ms, 1'000'000}, {2000ms, 2'000'000}};
        QTest::newRow("window not complete")
            << QList<Chunk>{{0ms, 5'000'000}, {500ms, 1'000}, {1999ms, 1'000}} << 0.0;
        QTest::newRow("first window is taken as it is") << first << 2'000'000.0;
        QTest::newRow("second window is blended")
            << first + QList<Chunk>{{3000ms, 1'000'000}, {4000ms, 1'000'000}} << 1'750'000.0;
        QTest::newRow("a long window is averaged over its length")
            << QList<Chunk>{{0ms, 0}, {4000ms, 2'000'000}} << 500'000.0;
        QTest::newRow("empty first window, then unsmoothed")
            << QList<Chunk>{{0ms, 0}, {2000ms, 0}, {3000ms, 1'000'000}, {4000ms, 1'000'000}} << 1'000'000.0;
        QTest::newRow("stall keeps the last rate")
            << first + QList<Chunk>{{3000ms, 0}, {3500ms, 0}} << 2'000'000.0;
    }

    void rate() {
        QFETCH(QList<Chunk>, chunks);
        QFETCH(double, expected);
        FakeClock time;
        SpeedMeter meter(time.clock());
        for (const Chunk &chunk : chunks) {
            time.set(chunk.at);
            meter.addBytes(chunk.bytes);
        }
        QCOMPARE(meter.bytesPerSecond(), expected);
    }

    void formatBytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("expected");
        const qint64 tb = qint64(1) << 40;

        QTest::newRow("zero") << qint64(0) << u"0 B"_qs;
        QTest::newRow("below a KB") << qint64(1023) << u"1023 B"_qs;
        QTest::newRow("negative") << qint64(-5) << u"-5 B"_qs;
        QTest::newRow("one KB") << qint64(1024) << u"1.0 KB"_qs;
        QTest::newRow("just above one KB") << qint64(1075) << u"1.0 KB"_qs;
        QTest::newRow("half KB up") << qint64(1536) << u"1.5 KB"_qs;
        QTest::newRow("1.25 rounds away from zero") << qint64(1280) << u"1.3 KB"_qs;
        QTest::newRow("2.25 rounds away from zero") << qint64(2304) << u"2.3 KB"_qs;
        QTest::newRow("99.95 keeps its decimal") << qint64(102349) << u"100.0 KB"_qs;
        QTest::newRow("100 KB drops the decimal") << qint64(102400) << u"100 KB"_qs;
        QTest::newRow("100.5 rounds away from zero") << qint64(102912) << u"101 KB"_qs;
        QTest::newRow("one MB") << qint64(1048576) << u"1.0 MB"_qs;
        QTest::newRow("150 MB") << qint64(157286400) << u"150 MB"_qs;
        QTest::newRow("GB") << qint64(5) * (1 << 30) / 2 << u"2.5 GB"_qs;
        QTest::newRow("1024 TB stays in TB") << 1024 * tb << u"1024 TB"_qs;
        QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << u"8388608 TB"_qs;
    }

    void formatBytes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, expected);
        QCOMPARE(SpeedMeter::formatBytes(bytes), expected);
    }

    void formatSpeed_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << u"0 B/s"_qs;
        QTest::newRow("half a byte rounds up") << 0.5 << u"1 B/s"_qs;
        QTest::newRow("fraction rounds to whole bytes") << 1536.4 << u"1.5 KB/s"_qs;
        QTest::newRow("rounding crosses into KB") << 1023.5 << u"1.0 KB/s"_qs;
        QTest::newRow("MB") << 2'000'000.0 << u"1.9 MB/s"_qs;
    }

    void formatSpeed() {
        QFETCH(double, rate);
        QFETCH(QString, expected);
        QCOMPARE(SpeedMeter::formatSpeed(rate), expected);
    }

    void formatEta_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << u"0s"_qs;
        QTest::newRow("59") << qint64(59) << u"59s"_qs;
        QTest::newRow("60") << qint64(60) << u"1m 0s"_qs;
        QTest::newRow("3599") << qint64(3599) << u"59m 59s"_qs;
        QTest::newRow("3600") << qint64(3600) << u"1h 0m"_qs;
        QTest::newRow("90061") << qint64(90061) << u"25h 1m"_qs;
    }

    void formatEta() {
        QFETCH(qint64, seconds);
        QFETCH(QString, expected);
        QCOMPARE(SpeedMeter::formatEta(seconds), expected);
        QCOMPARE(SpeedMeter::formatEta(std::nullopt), u"--"_qs);
    }

    void secondsLeft_data() {
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<double>("rate");
        QTest::addColumn<std::optional<qint64>>("expected");
        QTest::newRow("rounded up") << qint64(16384) << 13107.2 << std::optional<qint64>(2);
        QTest::newRow("exact") << qint64(3000) << 1000.0 << std::optional<qint64>(3);
        QTest::newRow("nothing left") << qint64(0) << 1000.0 << std::optional<qint64>(0);
        QTest::newRow("more arrived than announced") << qint64(-50) << 1000.0 << std::optional<qint64>(0);
        QTest::newRow("no rate yet") << qint64(3000) << 0.0 << std::optional<qint64>();
    }

    void secondsLeft() {
        QFETCH(qint64, remaining);
        QFETCH(double, rate);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(SpeedMeter::secondsLeft(remaining, rate), expected);
    }
};

QTEST_GUILESS_MAIN(TestSpeedMeter)
#include "test_speed_meter.moc"
