#include "zelvan_transfer/core/security/secure_random.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestSecureRandom : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void base64UrlWithoutPadding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("one byte") << QByteArray("f") << u"Zg"_qs;
        QTest::newRow("two bytes") << QByteArray("fo") << u"Zm8"_qs;
        QTest::newRow("url alphabet") << QByteArray("\xfb\xff\xbf") << u"-_-_"_qs;
    }
    void base64UrlWithoutPadding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        QCOMPARE(transfer::toBase64UrlNoPadding(bytes), expected);
    }

    void randomTextsHaveTheirLengthAndAlphabet() {
        static const QRegularExpression urlSafe(u"^[A-Za-z0-9_-]*$"_qs);
        QSet<QString> seen;
        for (int i = 0; i < 50; ++i) {
            const QString token = transfer::secureRandomBase64Url(24);
            QCOMPARE(token.size(), 32);
            QVERIFY2(urlSafe.match(token).hasMatch(), qPrintable(token));
            seen.insert(token);
        }
        QCOMPARE(seen.size(), 50);
        QCOMPARE(transfer::secureRandomBase64Url(9).size(), 12);
        QCOMPARE(transfer::secureRandomBytes(0).size(), 0);
    }

    void randomBelowStaysInRangeAndReachesEveryValue() {
        QCOMPARE(transfer::secureRandomBelow(1), 0u);
        QList<int> counts(6, 0);
        for (int i = 0; i < 600; ++i) {
            const quint64 draw = transfer::secureRandomBelow(6);
            QVERIFY(draw < 6);
            ++counts[int(draw)];
        }
        for (int count : counts)
            QVERIFY2(count > 0, "every value below the bound is drawn");
        QVERIFY(transfer::secureRandomBelow(quint64(1) << 20) < (quint64(1) << 20));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, transfer::secureRandomBelow(0));
    }
};

QTEST_GUILESS_MAIN(TestSecureRandom)
#include "test_secure_random.moc"
