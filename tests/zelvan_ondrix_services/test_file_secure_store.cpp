/*
 * Checks a key-value store that keeps each value sealed in a file of its own: the bytes on disk,
 * the file names, and what happens with unsealed, missing and unwritable entries. A Fixture gives
 * each test its own temporary folder and shares its protection object with the store, so a test
 * can unseal a file by itself. onDisk() and putPlain() go past the store to read or plant raw
 * content. Store calls are tasks, and waitForTask passes on what they throw.
 */
#include "tests/support/test_files.h"
#include "tests/support/wait_for_task.h"
#include "zelvan/storage/atomic_text_writer.h"
#include "zelvan_ondrix/services/file_secure_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using ondrix::FileSecureStore;

namespace {

// The order of the members matters: protection needs dir, and store needs both. They are destroyed
// in reverse, so the folder goes last.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<transfer::UserDataProtection> protection =
        std::make_shared<transfer::UserDataProtection>(dir.filePath(u"keys"_qs));
    FileSecureStore store{dir.filePath(u"data/secure"_qs), protection};

    QByteArray onDisk(const QString &name) const { return test_files::read(store.folder() + u'/' + name); }
    // `name` is used as the file name unchanged, so it must be a key that the store does not
    // rewrite, such as "key".
    void putPlain(const QString &name, const QByteArray &content) const {
        test_files::write(store.folder() + u'/' + name, content);
    }
};

} // namespace

class TestFileSecureStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void valuesAreSealedOnDisk() {
        Fixture fixture;
        waitForTask(fixture.store.write(u"zelvan_feedback_install_key"_qs, u"0123abcd"_qs));

        const QByteArray stored = fixture.onDisk(u"zelvan_feedback_install_key"_qs);
        QVERIFY(!stored.contains("0123abcd"));
        // The file holds the sealed bytes as base64, so they are decoded before unsealing.
        QCOMPARE(fixture.protection->unseal(QByteArray::fromBase64(stored)), QByteArray("0123abcd"));
        QCOMPARE(waitForTask(fixture.store.read(u"zelvan_feedback_install_key"_qs)),
                 std::optional(u"0123abcd"_qs));
        // Only the owner has access; the folder also needs the execute bit, without which it
        // cannot be entered.
        QCOMPARE(test_files::permissions(fixture.store.folder()),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(test_files::permissions(fixture.store.folder() + u"/zelvan_feedback_install_key"_qs),
                 QFile::ReadOwner | QFile::WriteOwner);
        // The value is written to a ".tmp" file first, and none may stay behind.
        QVERIFY(!QFile::exists(fixture.store.folder() + u"/zelvan_feedback_install_key.tmp"_qs));
    }

    // A value written before sealing still reads; one sealed for another user is not taken for its clear
    // form, and the next write seals.
    void plainValuesStillRead_data() {
        QTest::addColumn<QByteArray>("content");
        // These 32 characters all belong to the base64 alphabet and decode to 24 bytes, so
        // decoding without an error does not prove that a value was sealed.
        QTest::newRow("hex key, which is also valid base64")
            << QByteArray("0123456789abcdef0123456789abcdef");
        QTest::newRow("text outside ascii") << QByteArray("pässwört 密码");
    }

    void plainValuesStillRead() {
        QFETCH(QByteArray, content);
        Fixture fixture;
        fixture.putPlain(u"key"_qs, content);
        QCOMPARE(waitForTask(fixture.store.read(u"key"_qs)), std::optional(QString::fromUtf8(content)));

        waitForTask(fixture.store.write(u"key"_qs, QString::fromUtf8(content)));
        // Different bytes for the same value show that the write replaced the plain form.
        QVERIFY(fixture.onDisk(u"key"_qs) != content);
        QCOMPARE(waitForTask(fixture.store.read(u"key"_qs)), std::optional(QString::fromUtf8(content)));
    }

    // ASCII letters, digits, "-", "." and "_" stay, and other characters become "_". The
    // replacement goes by UTF-16 unit, so the emoji, a surrogate pair, gives two underscores.
    void keysMapToSafeFileNames_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("slash and colon") << u"a/b:c"_qs << u"a_b_c"_qs;
        QTest::newRow("allowed punctuation") << u"Key-1.v_2"_qs << u"Key-1.v_2"_qs;
        QTest::newRow("outside the basic plane") << u"x😀"_qs << u"x__"_qs;
        QTest::newRow("backslash and space") << u"a\\b c"_qs << u"a_b_c"_qs;
    }

    void keysMapToSafeFileNames() {
        QFETCH(QString, key);
        QFETCH(QString, fileName);
        Fixture fixture;
        waitForTask(fixture.store.write(key, u"v"_qs));
        // Comparing the full listing also shows that a write leaves exactly one file.
        QCOMPARE(QDir(fixture.store.folder()).entryList(QDir::Files), QStringList{fileName});
    }

    // Both keys map to the file "a_b". The store does not tell them apart, so the later write is
    // what either key reads.
    void keysSharingAFileReplaceEachOther() {
        Fixture fixture;
        waitForTask(fixture.store.write(u"a/b"_qs, u"first"_qs));
        waitForTask(fixture.store.write(u"a_b"_qs, u"second"_qs));
        QCOMPARE(waitForTask(fixture.store.read(u"a/b"_qs)), std::optional(u"second"_qs));
    }

    void missingKeysReadAsNoneAndDeleteQuietly() {
        Fixture fixture;
        QCOMPARE(waitForTask(fixture.store.read(u"never"_qs)), std::optional<QString>());
        // Removing a missing key must not throw, or waitForTask would fail the test here.
        waitForTask(fixture.store.remove(u"never"_qs));
        waitForTask(fixture.store.write(u"once"_qs, u"v"_qs));
        waitForTask(fixture.store.remove(u"once"_qs));
        QCOMPARE(waitForTask(fixture.store.read(u"once"_qs)), std::optional<QString>());
    }

    void failedWriteKeepsTheEarlierValue() {
        Fixture fixture;
        waitForTask(fixture.store.write(u"key"_qs, u"old"_qs));
        // A folder with something in it takes the place of the temporary file, so the write fails
        // before it reaches the real one.
        QVERIFY(QDir().mkpath(fixture.store.folder() + u"/key.tmp/blocker"_qs));
        QVERIFY_THROWS_EXCEPTION(ZelvanFileError, waitForTask(fixture.store.write(u"key"_qs, u"new"_qs)));
        QCOMPARE(waitForTask(fixture.store.read(u"key"_qs)), std::optional(u"old"_qs));
    }
};

QTEST_GUILESS_MAIN(TestFileSecureStore)
#include "test_file_secure_store.moc"
