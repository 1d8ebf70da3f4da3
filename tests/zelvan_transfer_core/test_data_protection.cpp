/*
 * Checks that UserDataProtection seals bytes so that they can be read back with the key kept in
 * its folder, and refuses everything else. The first seal makes the folder and the key file;
 * unseal only reads them and returns nullopt when the data or the key does not fit. Instances
 * share nothing but the key file, so the folder passed to the constructor decides what an instance
 * can open.
 */
#include "tests/support/test_files.h"
#include "zelvan_transfer/core/security/data_protection.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using transfer::UserDataProtection;

class TestDataProtection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sealsAndUnseals_data() {
        QTest::addColumn<QByteArray>("clear");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("pin") << QByteArray("0420");
        // The length is given because the constructor would otherwise stop at the leading zero
        // byte. The 9 counts the eight characters written here and the zero that ends the literal.
        QTest::newRow("binary") << QByteArray("\0\xff\x01 zero", 9);
        QTest::newRow("utf-8") << u"密码"_qs.toUtf8();
        QTest::newRow("long") << QByteArray(100000, 'x');
    }
    void sealsAndUnseals() {
        QFETCH(QByteArray, clear);
        QTemporaryDir home;
        const UserDataProtection protection(home.filePath(u"keys"_qs));
        const QByteArray sealed = protection.seal(clear);
        // Every byte array contains the empty one, so the empty row has to be let through.
        QVERIFY(!sealed.contains(clear) || clear.isEmpty());
        QCOMPARE(protection.unseal(sealed), clear);
        QVERIFY(protection.seal(clear) != sealed); // a fresh nonce every time
    }

    void keyFileIsPrivateAndKeptAcrossInstances() {
        QTemporaryDir home;
        const QString folder = home.filePath(u"config/zelvan-ondrix"_qs);
        // This instance is gone after the statement. The unseal at the end uses a new one, which
        // can only get the key from the file.
        const QByteArray sealed = UserDataProtection(folder).seal("secret");

        QFile key(folder + u"/data-protection.key"_qs);
        QCOMPARE(key.size(), 32);
        // Qt reports the current user's rights beside the owner's, so those bits are masked out
        // before comparing.
        QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // Both levels were missing, and the outer folder has to be as private as the inner one.
        for (const QString &made : {folder, home.filePath(u"config"_qs)}) {
            QCOMPARE(QFile::permissions(made) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Hidden files are listed too, so a temporary left over from writing the key would show
        // up.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{u"data-protection.key"_qs});

        QCOMPARE(UserDataProtection(folder).unseal(sealed), QByteArray("secret"));
    }

    void refusesWhatItDidNotSeal() {
        QTemporaryDir home;
        const UserDataProtection protection(home.filePath(u"mine"_qs));
        QCOMPARE(protection.unseal(QByteArray(64, '\1')), std::nullopt); // before any key exists
        // Trying to unseal must not create a key as a side effect.
        QVERIFY(!QFile::exists(home.filePath(u"mine/data-protection.key"_qs)));

        const QByteArray sealed = protection.seal("0420");
        // Flips one bit at the start, near the start and in the last byte. Each change must give
        // nullopt and not altered clear text.
        for (qsizetype at : {qsizetype(0), qsizetype(5), sealed.size() - 1}) {
            QByteArray altered = sealed;
            altered[at] = char(altered[at] ^ 0x01);
            QCOMPARE(protection.unseal(altered), std::nullopt);
        }
        QCOMPARE(protection.unseal(sealed.chopped(1)), std::nullopt);
        QCOMPARE(protection.unseal("0420"), std::nullopt);
        // The folder "theirs" has no key yet, so data sealed under "mine" can't be opened there.
        QCOMPARE(UserDataProtection(home.filePath(u"theirs"_qs)).unseal(sealed), std::nullopt);
    }

    void damagedKeyFileIsReplaced() {
        QTemporaryDir home;
        const QString key = home.filePath(u"data-protection.key"_qs);
        // Five bytes can't be a key of 32, so the first seal has to write a new one instead of
        // using or rejecting the file.
        test_files::write(key, "short");

        const UserDataProtection protection(home.path());
        const QByteArray sealed = protection.seal("x");
        QCOMPARE(QFile(key).size(), 32);
        QCOMPARE(protection.unseal(sealed), QByteArray("x"));
    }
};

QTEST_GUILESS_MAIN(TestDataProtection)
#include "test_data_protection.moc"
