/*
 * Checks that a valid install key in the secure store is kept, that anything else is replaced by a
 * fresh one, and that random bytes are formatted as hex. The in-memory store logs its reads and
 * writes, so the tests compare the store traffic as well as the key.
 */
#include "tests/support/memory_secure_store.h"
#include "tests/support/wait_for_task.h"
#include "zelvan/core/install_key.h"

#include <QRegularExpression>
#include <QTest>

namespace {

const QString storeKey = QString::fromLatin1(ZelvanInstallKey::storeKey);

// A fresh key has 64 lower-case hex digits, while a stored one may also have 32 and still be kept.
bool isFreshKey(const QString &key) {
    return QRegularExpression(u"^[a-f0-9]{64}$"_qs).match(key).hasMatch();
}

} // namespace

class TestInstallKey : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keepsValidKeysAndReplacesOthers_data() {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<bool>("kept");

        QTest::newRow("32 digits") << std::optional(QString(32, u'a')) << true;
        QTest::newRow("64 digits") << std::optional(u"0123456789abcdef"_qs.repeated(4)) << true;
        QTest::newRow("nothing stored") << std::optional<QString>() << false;
        QTest::newRow("31 digits") << std::optional(QString(31, u'a')) << false;
        QTest::newRow("65 digits") << std::optional(QString(65, u'a')) << false;
        QTest::newRow("upper-case digit") << std::optional(QString(31, u'a') + u"A"_qs) << false;
        // The first 32 characters alone would be valid; the value must match as a whole, up to its
        // very end.
        QTest::newRow("line break after a valid key") << std::optional(QString(32, u'a') + u"\n"_qs) << false;
        QTest::newRow("empty") << std::optional(QString()) << false;
    }

    void keepsValidKeysAndReplacesOthers() {
        QFETCH(std::optional<QString>, stored);
        QFETCH(bool, kept);
        MemorySecureStore store;
        if (stored)
            store.values.insert(storeKey, *stored);

        const QString key = waitForTask(ZelvanInstallKey::getOrCreate(store));

        if (kept) {
            QCOMPARE(key, *stored);
            // One read and no write: a kept key is not stored again.
            QCOMPARE(store.log, QStringList{u"read "_qs + storeKey});
        } else {
            QVERIFY(isFreshKey(key));
            QCOMPARE(store.values.value(storeKey), key);
            // The extra parentheses keep the commas inside the braces from being taken as separate
            // macro arguments.
            QCOMPARE(store.log, (QStringList{u"read "_qs + storeKey, u"write "_qs + storeKey}));
        }
    }

    // A QCoro task starts running when it is called, so both calls are under way before either is
    // awaited. They must still agree on one key and write it once.
    void overlappingCallsShareOneKey() {
        MemorySecureStore store;
        auto first = ZelvanInstallKey::getOrCreate(store);
        auto second = ZelvanInstallKey::getOrCreate(store);
        const QString a = waitForTask(first);
        const QString b = waitForTask(second);
        QCOMPARE(a, b);
        QCOMPARE(store.log.count(u"write "_qs + storeKey), 1);
    }

    void randomHexFormatsEachByteAsTwoDigits() {
        // 0x05 and 0x00 show that leading zeros are kept. The source continues across calls: the
        // first takes 05 and ff, the second 00 and 10, and a count of zero must take nothing.
        const QList<quint8> bytes{0x05, 0xff, 0x00, 0x10};
        int next = 0;
        const ZelvanRandomByte source = [&] { return bytes[next++]; };
        QCOMPARE(zelvanRandomHex(2, source), u"05ff"_qs);
        QCOMPARE(zelvanRandomHex(2, source), u"0010"_qs);
        QCOMPARE(zelvanRandomHex(0, source), QString());
        const QString request = zelvanRequestKey();
        QVERIFY(isFreshKey(request));
        QVERIFY(request != zelvanRequestKey());
    }
};

QTEST_GUILESS_MAIN(TestInstallKey)
#include "test_install_key.moc"
