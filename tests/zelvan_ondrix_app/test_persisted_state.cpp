/*
 * Checks that settings and history survive the way to disk and back, and what remains of them when
 * a file is damaged. loadSettingsFile() gives no value for content it cannot use and keeps a copy
 * beside the file, while loadHistoryFile() returns the records it could read before the first one
 * that does not convert. The history tests also cover the size limit and the text written for an
 * empty list. All tests share one temporary folder, so a test that expects a file to be absent
 * needs a name that no other test writes.
 */
#include "tests/support/test_files.h"
#include "zelvan_ondrix/app/persisted_state.h"
#include "zelvan_transfer/core/protocol/json_value.h"
#include "zelvan_transfer/core/security/data_protection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ondrix;
using namespace transfer;

namespace {

TransferHistoryRecord record(const QString &id) {
    return TransferHistoryRecord({.id = id});
}

QStringList idsOf(const QList<TransferHistoryRecord> &history) {
    QStringList ids;
    for (const TransferHistoryRecord &entry : history)
        ids << entry.id();
    return ids;
}

} // namespace

class TestPersistedState : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.path() + u'/' + name; }

private Q_SLOTS:
    void unusableSettingsAreKeptBesideTheFile_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("broken text") << QByteArray("{\"alias\":");
        QTest::newRow("a JSON list") << QByteArray("[1,2]");
        QTest::newRow("a port given as text") << QByteArray("{\"port\":\"53317\"}");
        QTest::newRow("requirePin given as a number") << QByteArray("{\"requirePin\":1}");
        // The byte FF cannot occur in UTF-8, so this content fails although its JSON structure is
        // complete.
        QTest::newRow("not UTF-8") << QByteArray("{\"alias\":\"\xff\"}");
    }
    void unusableSettingsAreKeptBesideTheFile() {
        QFETCH(QByteArray, content);
        const UserDataProtection protection(path(u"keys"_qs));
        const QString file = path(u"settings.json"_qs);
        // A copy from an earlier failure is already there; the new content has to replace it.
        test_files::write(file + u".unreadable"_qs, "older copy");
        test_files::write(file, content);
        QVERIFY(!loadSettingsFile(file, protection));
        QCOMPARE(test_files::read(file + u".unreadable"_qs), content);
        // The unusable file is copied and not moved, so it still holds its bytes after the load.
        QCOMPARE(test_files::read(file), content);
    }

    void usableOrMissingSettingsLeaveNoCopy() {
        const UserDataProtection protection(path(u"keys"_qs));
        const QString file = path(u"good.json"_qs);
        // A missing file gives no value either, but there is nothing to keep, so no copy may
        // appear.
        QVERIFY(!loadSettingsFile(file, protection));
        QVERIFY(!QFile::exists(file + u".unreadable"_qs));

        // Writing and loading use the same protection object, which is needed for the PIN to come
        // back as "1234".
        const TransferSettings stored = TransferSettings().copyWith({.alias = u"Desk"_qs, .pin = u"1234"_qs});
        test_files::write(file, serializeJson(stored.toJson(protection)));
        const std::optional<TransferSettings> loaded = loadSettingsFile(file, protection);
        QVERIFY(loaded);
        QCOMPARE(loaded->alias(), u"Desk"_qs);
        QCOMPARE(loaded->pin(), u"1234"_qs);
        QVERIFY(!QFile::exists(file + u".unreadable"_qs));
    }

    void historyLoading_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("ids");
        const auto json = [](const Json &value) { return serializeJson(value); };
        QTest::newRow("an object") << json(record(u"a"_qs).toJson()) << QStringList{};
        QTest::newRow("broken text") << QByteArray("[{\"id\":") << QStringList{};
        // The number, the text and the null between the two records are passed over, and b is
        // still read.
        QTest::newRow("elements that are not objects are skipped")
            << json(Json::array({record(u"a"_qs).toJson(), 7, "x", nullptr, record(u"b"_qs).toJson()}))
            << QStringList{u"a"_qs, u"b"_qs};
        // The count 3.0 is a floating-point value and does not convert. Reading stops there, so
        // the valid record d is lost while a and b stay.
        QTest::newRow("a record that does not convert ends the list")
            << json(Json::array({record(u"a"_qs).toJson(), record(u"b"_qs).toJson(), Json{{"fileCount", 3.0}},
                                 record(u"d"_qs).toJson()}))
            << QStringList{u"a"_qs, u"b"_qs};
    }
    void historyLoading() {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, ids);
        const QString file = path(u"history.json"_qs);
        test_files::write(file, content);
        QCOMPARE(idsOf(loadHistoryFile(file)), ids);
        QVERIFY(loadHistoryFile(path(u"missing.json"_qs)).isEmpty());
    }

    void historyKeepsTheNewestAndRoundTrips() {
        QList<TransferHistoryRecord> history;
        // Record 0 is pushed out by the 201st insertion, which leaves 200 at the front and 1 at
        // the back.
        for (int i = 0; i < 201; ++i)
            insertNewestFirst(history, record(QString::number(i)), 200);
        QCOMPARE(history.size(), 200);
        QCOMPARE(history.first().id(), u"200"_qs);
        QCOMPARE(history.last().id(), u"1"_qs);

        const QString file = path(u"round.json"_qs);
        test_files::write(file, historyFileText(history));
        QCOMPARE(idsOf(loadHistoryFile(file)), idsOf(history));
        // An empty history is written as an empty list and not as null or an empty file.
        QCOMPARE(historyFileText({}), QByteArray("[]"));
    }
};

QTEST_GUILESS_MAIN(TestPersistedState)
#include "test_persisted_state.moc"
