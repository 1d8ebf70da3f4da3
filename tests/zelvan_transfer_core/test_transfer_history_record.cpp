/*
 * Pins how a transfer history record is written as JSON and what it makes of incomplete, odd or
 * wrongly typed input. The table cases go through readBack, which parses a text, builds a record
 * and serializes it again, so a single byte comparison covers defaults, conversions and field
 * order. Their expected texts start from kEmpty, the form an empty object reads back as, with one
 * field swapped where the input sets one. Timestamps are written as local time, so initTestCase
 * has to fix the zone first.
 */
#include "zelvan_transfer/core/models/transfer_history_record.h"

#include <QTest>
#include <ctime>

using transfer::TransferHistoryRecord;

namespace {

// The text a record reads back as, or "fails".
QByteArray readBack(const QByteArray &input) {
    // The parse result is dereferenced unchecked, so the input must be valid JSON. "fails" then
    // means that fromJson refused the value, not that the text was malformed.
    const auto record = TransferHistoryRecord::fromJson(*transfer::parseJson(input));
    return record ? transfer::serializeJson(record->toJson()) : QByteArray("fails");
}

// Local time is UTC+8 (a fixed zone that needs no zone database) in this test.
const QByteArray kEmpty =
    R"({"id":"","direction":"receive","peerAlias":"","peerFingerprint":"","peerDeviceType":"desktop",)"
    R"("fileCount":0,"totalBytes":0,"primaryName":"","savedPaths":[],"textPreview":null,)"
    R"("timestamp":"1970-01-01T08:00:00.000","succeeded":false,"isWebDrop":false})";

// replace acts on each match and changes nothing if there is none, so `from` has to match kEmpty
// exactly and name the key wherever the value alone occurs more than once, as "" does.
QByteArray emptyWith(const QByteArray &from, const QByteArray &to) {
    QByteArray text = kEmpty;
    return text.replace(from, to);
}

} // namespace

class TestTransferHistoryRecord : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // POSIX offsets count westward from UTC, so -8 is eight hours ahead. tzset makes the C
        // library take up the new value before a local time is converted.
        qputenv("TZ", "CST-8");
        tzset();
    }

    void writesEveryFieldInOrder() {
        const QDateTime at(QDate(2024, 5, 1), QTime(21, 3, 4, 56));
        const TransferHistoryRecord record({
            .id = u"receive_1714568584056000_1714568584056789"_qs,
            .direction = transfer::TransferDirection::send,
            .peerAlias = u"手机"_qs,
            .peerFingerprint = u"ab12"_qs,
            .peerDeviceType = transfer::DeviceType::mobile,
            .fileCount = 2,
            .totalBytes = 5000000000,
            .primaryName = u"a.jpg"_qs,
            .savedPaths = {u"/in/a.jpg"_qs, u"/in/b.jpg"_qs},
            .textPreview = u"hi"_qs,
            .timestamp = at,
            .succeeded = true,
            .isWebDrop = true,
        });
        const QByteArray expected =
            uR"({"id":"receive_1714568584056000_1714568584056789","direction":"send","peerAlias":"手机",)"
            uR"("peerFingerprint":"ab12","peerDeviceType":"mobile","fileCount":2,"totalBytes":5000000000,)"
            uR"("primaryName":"a.jpg","savedPaths":["/in/a.jpg","/in/b.jpg"],"textPreview":"hi",)"
            uR"("timestamp":"2024-05-01T21:03:04.056","succeeded":true,"isWebDrop":true})"_qs.toUtf8();
        QCOMPARE(transfer::serializeJson(record.toJson()), expected);

        // Reads from the JSON value without going through text. The timestamp is compared on its
        // own as a QDateTime, then the second writing shows that no other field was lost.
        const auto back = TransferHistoryRecord::fromJson(record.toJson());
        QVERIFY(back);
        QCOMPARE(back->timestamp(), at);
        QCOMPARE(transfer::serializeJson(back->toJson()), expected);
    }

    void readsRecordText_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("empty object") << QByteArray("{}") << kEmpty;
        // A null counts as an absent field: id becomes "", the count 0 and the flag false, while
        // textPreview stays null.
        QTest::newRow("nulls") << QByteArray(
                                      R"({"id":null,"fileCount":null,"succeeded":null,"textPreview":null})")
                               << kEmpty;
        // The direction has to match by exact case, and anything else, even a number, falls back
        // to receive. The device type differs: it ignores case, and a number there fails the
        // record.
        QTest::newRow("send in capitals") << QByteArray(R"({"direction":"SEND"})") << kEmpty;
        QTest::newRow("direction as number") << QByteArray(R"({"direction":1})") << kEmpty;
        QTest::newRow("send") << QByteArray(R"({"direction":"send"})")
                              << emptyWith(R"("direction":"receive")", R"("direction":"send")");
        QTest::newRow("device type in capitals")
            << QByteArray(R"({"peerDeviceType":"WEB"})")
            << emptyWith(R"("peerDeviceType":"desktop")", R"("peerDeviceType":"web")");
        QTest::newRow("saved paths keep texts")
            << QByteArray(R"({"savedPaths":["/a",5,"/b"]})")
            << emptyWith(R"("savedPaths":[])", R"("savedPaths":["/a","/b"])");
        QTest::newRow("saved paths as text") << QByteArray(R"({"savedPaths":"/a"})") << kEmpty;
        // 10:00 UTC is 18:00 at UTC+8, and the written form carries no zone. Below, 10:00:00.5 at
        // -02:00 is 12:00:00.5 UTC, hence 20:00:00.500.
        QTest::newRow("timestamp with zone is that instant")
            << QByteArray(R"({"timestamp":"2024-05-01T10:00:00Z"})")
            << emptyWith("1970-01-01T08:00:00.000", "2024-05-01T18:00:00.000");
        QTest::newRow("timestamp with offset")
            << QByteArray(R"({"timestamp":"2024-05-01T10:00:00.5-02:00"})")
            << emptyWith("1970-01-01T08:00:00.000", "2024-05-01T20:00:00.500");
        // Midnight UTC would have come out as 08:00 here, so this row tells the two readings
        // apart.
        QTest::newRow("date only is local midnight")
            << QByteArray(R"({"timestamp":"2024-05-01"})")
            << emptyWith("1970-01-01T08:00:00.000", "2024-05-01T00:00:00.000");
        QTest::newRow("microseconds kept to the millisecond")
            << QByteArray(R"({"timestamp":"2024-05-01T10:00:00.123456"})")
            << emptyWith("1970-01-01T08:00:00.000", "2024-05-01T10:00:00.123");
        QTest::newRow("unparsable timestamp is the epoch")
            << QByteArray(R"({"timestamp":"yesterday"})") << kEmpty;

        // Each input is valid JSON with one value of the wrong type, and that one value is enough
        // to refuse the whole record. 3.0 fails although it is a whole number, because JSON
        // parsing keeps it as a float.
        const char *failing[][2] = {
            {"count as float", R"({"fileCount":3.0})"},
            {"count as text", R"({"fileCount":"3"})"},
            {"total as boolean", R"({"totalBytes":true})"},
            {"succeeded as text", R"({"succeeded":"true"})"},
            {"web drop as number", R"({"isWebDrop":1})"},
            {"alias as number", R"({"peerAlias":5})"},
            {"text preview as number", R"({"textPreview":5})"},
            {"timestamp as number", R"({"timestamp":1714568584})"},
            {"device type as number", R"({"peerDeviceType":2})"},
            {"not an object", R"([])"},
        };
        for (const auto &[name, input] : failing)
            QTest::newRow(name) << QByteArray(input) << QByteArray("fails");
    }
    void readsRecordText() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        QCOMPARE(readBack(input), expected);
    }
};

QTEST_GUILESS_MAIN(TestTransferHistoryRecord)
#include "test_transfer_history_record.moc"
