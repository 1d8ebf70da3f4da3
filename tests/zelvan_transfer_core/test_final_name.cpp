/*
 * Checks how a received file gets a name that neither an existing file nor another transfer is
 * using. reserveFinalName picks the first free name, adding " (1)", " (2)" and so on before the
 * extension, and the FinalName it returns holds that name for as long as it lives. moveToFinalName
 * moves a file to a name reserved earlier, and moveToFreeName chooses and moves in one call. Both
 * may end up at a higher number, so callers must read the name back from the FinalName.
 */
#include "tests/support/test_files.h"
#include "zelvan_transfer/core/transfer/final_name.h"
#include "zelvan_transfer/core/transfer/io_errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using transfer::FinalName;
using transfer::moveToFinalName;
using transfer::moveToFreeName;
using transfer::reserveFinalName;

class TestFinalName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldAndExistingNamesAreSkipped() {
        QTemporaryDir save;
        test_files::write(save.filePath(u"a.txt"_qs), "old");
        // Kept in an optional so that the hold can be released in the middle of the test.
        std::optional<FinalName> first = reserveFinalName(save.path(), u"a.txt"_qs);
        QCOMPARE(first->relativePath(), u"a (1).txt"_qs);
        // The same folder written differently is the same folder.
        const FinalName second = reserveFinalName(save.path() + u"/./"_qs, u"a.txt"_qs);
        // a.txt exists on disk and "a (1).txt" is held by first, though no such file exists, so
        // the next free number is 2.
        QCOMPARE(second.relativePath(), u"a (2).txt"_qs);
        first.reset();
        // "a (1).txt" is free again once first is gone, although the higher number is still held.
        // The lowest free number is taken, not the one after the last.
        QCOMPARE(reserveFinalName(save.path(), u"a.txt"_qs).relativePath(), u"a (1).txt"_qs);

        QTemporaryDir other;
        // Holds count per folder, so those in the first folder don't matter here.
        QCOMPARE(reserveFinalName(other.path(), u"a.txt"_qs).relativePath(), u"a.txt"_qs);
    }

    void movingNeverReplacesAFileThatAppearedMeanwhile() {
        QTemporaryDir save;
        test_files::write(save.filePath(u"part"_qs), "new");
        FinalName name = reserveFinalName(save.path(), u"docs/report.pdf"_qs);
        QCOMPARE(name.relativePath(), u"docs/report.pdf"_qs);
        // A hold only keeps other reservations away. Another program can still create the file,
        // which is what this line plays.
        test_files::write(save.filePath(u"docs/report.pdf"_qs), "someone else's");

        // The reserved name is now taken, so the move goes on to the next number and updates name
        // to match. A caller that had saved the path earlier would point at someone else's file.
        moveToFinalName(save.filePath(u"part"_qs), name);

        QCOMPARE(name.relativePath(), u"docs/report (1).pdf"_qs);
        QCOMPARE(test_files::read(save.filePath(u"docs/report (1).pdf"_qs)), QByteArray("new"));
        QCOMPARE(test_files::read(save.filePath(u"docs/report.pdf"_qs)), QByteArray("someone else's"));
        QVERIFY(!QFile::exists(save.filePath(u"part"_qs)));
    }

    // A number already in the requested name is treated as part of it: when "a (2).txt" is taken,
    // the result is "a (2) (1).txt" and not "a (3).txt".
    void movingToAFreeNameSkipsTakenAndHeldNames() {
        QTemporaryDir save;
        test_files::write(save.filePath(u"docs/a.txt"_qs), "old");
        const FinalName held = reserveFinalName(save.path(), u"docs/a (1).txt"_qs);
        test_files::write(save.filePath(u"part"_qs), "new");

        const FinalName name = moveToFreeName(save.filePath(u"part"_qs), save.path(), u"docs/a.txt"_qs);

        // a.txt is taken on disk and "a (1).txt" only by the hold, and both are skipped.
        QCOMPARE(name.relativePath(), u"docs/a (2).txt"_qs);
        QCOMPARE(test_files::read(save.filePath(u"docs/a (2).txt"_qs)), QByteArray("new"));
        QCOMPARE(test_files::read(save.filePath(u"docs/a.txt"_qs)), QByteArray("old"));
        // Nothing may be written under a name that someone else holds, even though the disk shows
        // it as free.
        QVERIFY(!QFile::exists(save.filePath(u"docs/a (1).txt"_qs)));
        // The name stays held after the move, and a folder that is missing is made.
        QCOMPARE(reserveFinalName(save.path(), u"docs/a (2).txt"_qs).relativePath(),
                 u"docs/a (2) (1).txt"_qs);
        test_files::write(save.filePath(u"part"_qs), "deep");
        QCOMPARE(moveToFreeName(save.filePath(u"part"_qs), save.path(), u"x/y/b.txt"_qs).relativePath(),
                 u"x/y/b.txt"_qs);
        QCOMPARE(test_files::read(save.filePath(u"x/y/b.txt"_qs)), QByteArray("deep"));
    }

    void movingAMissingFileFails() {
        QTemporaryDir save;
        FinalName name = reserveFinalName(save.path(), u"x.bin"_qs);
        QVERIFY_THROWS_EXCEPTION(transfer::FileSystemException,
                                 moveToFinalName(save.filePath(u"gone"_qs), name));
        // A failed move must not leave an empty file behind under the final name.
        QVERIFY(!QFile::exists(name.path()));
        QVERIFY_THROWS_EXCEPTION(transfer::FileSystemException,
                                 moveToFreeName(save.filePath(u"gone"_qs), save.path(), u"y.bin"_qs));
        QVERIFY(!QFile::exists(save.filePath(u"y.bin"_qs)));
    }
};

QTEST_GUILESS_MAIN(TestFinalName)
#include "test_final_name.moc"
