/*
 * Checks that text written by writeTextAtomic, writeTextAtomicNow and ZelvanAtomicJsonFile either
 * replaces the target whole or leaves what was there. The new text passes through a sibling file
 * named after the target plus ".tmp", so the tests look at both paths, at their permissions and at
 * what is left in the folder. The free functions are tried with good input, with an exception
 * thrown between writing and renaming, and with obstacles on disk. The class is then tried for
 * call order and for going on after a failed write. Every test works in its own QTemporaryDir.
 */
#include "tests/support/test_files.h"
#include "tests/support/wait_for_task.h"
#include "zelvan/storage/atomic_json_file.h"
#include "zelvan/storage/atomic_text_writer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <stdexcept>

namespace {

constexpr QFile::Permissions ownerReadWrite = QFile::ReadOwner | QFile::WriteOwner;

// A failed QVERIFY returns from this helper only: the failure is recorded, but the calling test
// runs on. The permissions are set explicitly after writing, so they don't depend on the umask of
// the process running the test.
void putFile(const QString &path, const QByteArray &content, QFile::Permissions permissions) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    QVERIFY(file.setPermissions(permissions));
}

} // namespace

class TestAtomicTextWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty optional means that the file is not created at all, which is a different start from
    // a file with no bytes in it.
    void replacesTheWholeText_data() {
        QTest::addColumn<std::optional<QByteArray>>("existing");
        QTest::addColumn<std::optional<QByteArray>>("staleTemporary");
        QTest::addColumn<QString>("text");

        QTest::newRow("new file") << std::optional<QByteArray>{} << std::optional<QByteArray>{}
                                  << u"{\"a\":1}"_qs;
        // The old text is longer than the new one, so overwriting in place without truncating
        // would leave its tail after "{}".
        QTest::newRow("longer old text")
            << std::optional<QByteArray>("{\"alias\":\"a much longer old text\"}")
            << std::optional<QByteArray>{} << u"{}"_qs;
        QTest::newRow("outside ascii") << std::optional<QByteArray>("{}") << std::optional<QByteArray>{}
                                       << u"{\"alias\":\"泽凡 Ondrix — 📁\"}"_qs;
        QTest::newRow("empty text") << std::optional<QByteArray>("old") << std::optional<QByteArray>{}
                                    << QString();
        // The leftover is longer than "new", so reusing it without truncating would carry old
        // bytes into the target.
        QTest::newRow("stale temporary reused")
            << std::optional<QByteArray>("old") << std::optional<QByteArray>("left behind by a crash, longer")
            << u"new"_qs;
    }

    void replacesTheWholeText() {
        QFETCH(std::optional<QByteArray>, existing);
        QFETCH(std::optional<QByteArray>, staleTemporary);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString target = dir.filePath(u"settings.json"_qs);
        // The old target is readable by everyone, while the check below expects owner-only access.
        // The replacement must therefore not take over the permissions of the file it replaces.
        if (existing)
            putFile(target, *existing, ownerReadWrite | QFile::ReadGroup | QFile::ReadOther);
        // The leftover can be read and written by others. Since it becomes the target by renaming,
        // loose permissions kept on it would end up on the settings file.
        if (staleTemporary)
            putFile(target + u".tmp"_qs, *staleTemporary,
                    ownerReadWrite | QFile::ReadOther | QFile::WriteOther);

        waitForTask(writeTextAtomic(target, text));

        QCOMPARE(test_files::read(target), text.toUtf8());
        // Comparing bytes alone would also pass if toUtf8 had lost a character on both sides.
        // Decoding them back shows that the text itself survived.
        QCOMPARE(QString::fromUtf8(test_files::read(target)), text);
        QVERIFY(!QFile::exists(target + u".tmp"_qs));
        QCOMPARE(test_files::permissions(target), ownerReadWrite);
        // Looking at the whole folder also catches a leftover under some name other than the
        // ".tmp" one.
        QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{u"settings.json"_qs});
    }

    void createsMissingFoldersOwnerOnly() {
        QTemporaryDir dir;
        // Two levels are missing here, "home" and the folder inside it. Both are checked, because
        // restricting only the innermost one would leave the parent with default permissions.
        const QString data = dir.filePath(u"home/.zelvan-ondrix"_qs);
        waitForTask(writeTextAtomic(data + u"/history.json"_qs, u"[]"_qs));

        QCOMPARE(test_files::read(data + u"/history.json"_qs), QByteArray("[]"));
        // A folder needs the execute bit before its owner can enter it and reach the files inside.
        const auto ownerOnlyFolder = ownerReadWrite | QFile::ExeOwner;
        QCOMPARE(test_files::permissions(data), ownerOnlyFolder);
        QCOMPARE(test_files::permissions(dir.filePath(u"home"_qs)), ownerOnlyFolder);
    }

    void failureBeforeRenameKeepsOldFile() {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"settings.json"_qs);
        putFile(target, "{\"alias\":\"old\"}", ownerReadWrite);

        // The contents are stored here and compared after the catch, because a failing QCOMPARE
        // inside the lambda would return from the lambda alone and skip its throw.
        QByteArray temporaryAtFault;
        QByteArray targetAtFault;
        try {
            // The callback runs when the temporary is complete but the rename has not happened, so
            // it sees the new text in one file and the old text in the other. Its exception must
            // reach the caller unchanged, after the temporary has been removed.
            writeTextAtomicNow(target, u"{\"alias\":\"new\"}"_qs, [&] {
                temporaryAtFault = test_files::read(target + u".tmp"_qs);
                targetAtFault = test_files::read(target);
                throw std::runtime_error("power cut");
            });
            QFAIL("the injected failure must reach the caller");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QByteArray(error.what()), QByteArray("power cut"));
        }

        QCOMPARE(temporaryAtFault, QByteArray("{\"alias\":\"new\"}"));
        QCOMPARE(targetAtFault, QByteArray("{\"alias\":\"old\"}"));
        QCOMPARE(test_files::read(target), QByteArray("{\"alias\":\"old\"}"));
        QVERIFY(!QFile::exists(target + u".tmp"_qs));
    }

    // Real file-system refusals at each step: the caller gets a ZelvanFileError and nothing is left behind.
    void fileSystemFailuresReachTheCaller_data() {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("target");
        // "data" is a plain file, so the folder needed for data/settings.json can't be made.
        QTest::newRow("folder is a file") << u"data"_qs << u"data/settings.json"_qs;
        // Making settings.json.tmp/x turns the temporary's own path into a folder, which can't be
        // opened for writing.
        QTest::newRow("temporary is a folder") << u"settings.json.tmp/x"_qs << u"settings.json"_qs;
        // The target is a folder with a file in it, so the temporary can be written but the rename
        // onto the target is refused.
        QTest::newRow("target is a folder") << u"settings.json/x"_qs << u"settings.json"_qs;
    }

    void fileSystemFailuresReachTheCaller() {
        QFETCH(QString, obstacle);
        QFETCH(QString, target);
        QTemporaryDir dir;
        // Makes the folder that holds the obstacle. For "data" that is the temporary directory
        // itself, where mkpath succeeds without doing anything.
        QVERIFY(QDir(dir.path()).mkpath(QFileInfo(dir.filePath(obstacle)).path()));
        putFile(dir.filePath(obstacle), "obstacle", ownerReadWrite);
        const QString path = dir.filePath(target);
        // In the "temporary is a folder" row this path exists before the write and must stay. The
        // check at the end therefore compares with the earlier state instead of expecting nothing
        // there.
        const bool temporaryWasThere = QFile::exists(path + u".tmp"_qs);

        QVERIFY_THROWS_EXCEPTION(ZelvanFileError, waitForTask(writeTextAtomic(path, u"{}"_qs)));

        QCOMPARE(test_files::read(dir.filePath(obstacle)), QByteArray("obstacle"));
        QCOMPARE(QFile::exists(path + u".tmp"_qs), temporaryWasThere);
    }

    void jsonFileWritesInCallOrder() {
        QTemporaryDir dir;
        ZelvanAtomicJsonFile file(dir.filePath(u"history.json"_qs));
        QString text = u"[1]"_qs;
        auto first = file.writeText(text);
        text = u"[1,2]"_qs;
        auto second = file.writeText(text);
        auto third = file.writeText(u"[1,2,3]"_qs);
        text = u"changed after the call"_qs;

        // The event loop has not run since the calls, so no write may have started yet.
        QVERIFY(!QFile::exists(file.file()));
        // Waiting for the last write first shows that the order of the calls decides, not the
        // order of waiting. Had "[1]" been written after "[1,2,3]", the final read would find it.
        waitForTask(third);
        waitForTask(first);
        waitForTask(second);
        QCOMPARE(test_files::read(file.file()), QByteArray("[1,2,3]"));
    }

    void jsonFileReportsTheWriteFailureAndGoesOn() {
        QTemporaryDir dir;
        const QString target = dir.filePath(u"history.json"_qs);
        ZelvanAtomicJsonFile file(target);
        // An empty folder at the target's path makes the write fail until it is removed below.
        QVERIFY(QDir(dir.path()).mkpath(target));
        auto blocked = file.writeText(u"[1]"_qs);
        QVERIFY_THROWS_EXCEPTION(ZelvanFileError, waitForTask(blocked));

        QVERIFY(QDir(target).removeRecursively());
        // The same object is used again, so a failed write must neither block nor fail the ones
        // queued after it.
        waitForTask(file.writeText(u"[2]"_qs));
        QCOMPARE(test_files::read(target), QByteArray("[2]"));
    }
};

QTEST_GUILESS_MAIN(TestAtomicTextWriter)
#include "test_atomic_text_writer.moc"
