/*
 * Runs parseRange and percentDecodedUtf8 over tables of inputs, pairing what they accept with the
 * value expected and what they refuse with a marker. The range rows assume a file of ten bytes, so
 * valid positions run from 0 to 9 and both ends are inclusive. Refusal shows as an empty optional,
 * which each test checks before it compares a value.
 */
#include "zelvan_transfer/core/protocol/percent_decoding.h"
#include "zelvan_transfer/engine/http/byte_range.h"

#include <QTest>

using transfer::parseRange;
using transfer::percentDecodedUtf8;

// The parsers of header values that routes read: Range, and percent-encoded UTF-8 names.
class TestHttpFields : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesOneRangeOfTenBytes_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("start"); // -1: refused
        QTest::addColumn<qint64>("end");
        QTest::newRow("0-0") << QByteArray("bytes=0-0") << 0ll << 0ll;
        QTest::newRow("5-") << QByteArray("bytes=5-") << 5ll << 9ll;
        // A suffix counts back from the end: the last 3 of 10 bytes start at 10 - 3 = 7.
        QTest::newRow("-3") << QByteArray("bytes=-3") << 7ll << 9ll;
        // A suffix longer than the file means the whole file, so the start stops at 0 instead of
        // going negative.
        QTest::newRow("-20") << QByteArray("bytes=-20") << 0ll << 9ll;
        QTest::newRow("5-100") << QByteArray("bytes=5-100") << 5ll << 9ll;
        // An end too large for qint64 is cut to the last byte like any other end past the file; a
        // start that large is refused.
        QTest::newRow("end past 64 bits") << QByteArray("bytes=8-99999999999999999999999") << 8ll << 9ll;
        // Position 10 is one past the last byte, so nothing is left to send.
        QTest::newRow("10-") << QByteArray("bytes=10-") << -1ll << 0ll;
        QTest::newRow("start past 64 bits") << QByteArray("bytes=99999999999999999999999-") << -1ll << 0ll;
        QTest::newRow("end before start") << QByteArray("bytes=5-4") << -1ll << 0ll;
        QTest::newRow("two ranges") << QByteArray("bytes=0-1,4-5") << -1ll << 0ll;
        QTest::newRow("abc") << QByteArray("abc") << -1ll << 0ll;
        QTest::newRow("spaces") << QByteArray("bytes= 0-1") << -1ll << 0ll;
        QTest::newRow("nothing") << QByteArray("bytes=-") << -1ll << 0ll;
        QTest::newRow("-0") << QByteArray("bytes=-0") << -1ll << 0ll;
    }

    void parsesOneRangeOfTenBytes() {
        QFETCH(QByteArray, header);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        const auto range = parseRange(header, 10);
        // For a refused row only the missing value counts; its end column is a filler.
        QCOMPARE(range.has_value(), start >= 0);
        if (range) {
            QCOMPARE(range->start, start);
            QCOMPARE(range->end, end);
        }
    }

    void anEmptyFileHasNoRange() {
        // Without a last byte, even a range starting at 0 has nothing to cover.
        QVERIFY(!parseRange("bytes=0-", 0));
        QVERIFY(!parseRange("bytes=-5", 0));
    }

    void decodesPercentEncodedUtf8_data() {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QString>("decoded"); // null: refused
        QTest::newRow("plain") << QByteArray("a.txt") << u"a.txt"_qs;
        QTest::newRow("slash") << QByteArray("docs%2Freport.pdf") << u"docs/report.pdf"_qs;
        QTest::newRow("Chinese") << QByteArray("%E7%AC%94%E8%AE%B0.txt") << u"笔记.txt"_qs;
        QTest::newRow("lower-case escape") << QByteArray("%e7%ac%94") << u"笔"_qs;
        QTest::newRow("bad escape") << QByteArray("bad%zz.txt") << QString();
        QTest::newRow("escape cut off") << QByteArray("a%2") << QString();
        QTest::newRow("not UTF-8") << QByteArray("%FF.txt") << QString();
        // E4 BD are the first two bytes of a three-byte sequence, so the escapes are well formed
        // and the text is not.
        QTest::newRow("UTF-8 cut off") << QByteArray("a.txt%E4%BD") << QString();
    }

    void decodesPercentEncodedUtf8() {
        QFETCH(QByteArray, encoded);
        QFETCH(QString, decoded);
        const std::optional<QString> result = percentDecodedUtf8(encoded);
        // The test is isNull, not isEmpty, so that an empty decoded name could still be told from
        // a refusal.
        QCOMPARE(result.has_value(), !decoded.isNull());
        if (result)
            QCOMPARE(*result, decoded);
    }
};

QTEST_GUILESS_MAIN(TestHttpFields)
#include "test_http_fields.moc"
