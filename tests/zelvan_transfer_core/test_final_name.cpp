#include "tests/support/test_files.h"
#include "zelvan_transfer/core/transfer/final_name.h"
#include "zelvan_transfer/core/transfer/io_errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using transfer::FinalName;
using transfer::moveToFinalName;
using transfer::reserveFinalName;

class TestFinalName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void heldAndExistingNamesAreSkipped() {
        QTemporaryDir save;
        test_files::write(save.filePath(u"a.txt"_qs), "old");
        std::optional<FinalName> first = reserveFinalName(save.path(), u"a.txt"_qs);
        QCOMPARE(first->relativePath(), u"a (1).txt"_qs);
        // The same folder written differently is the same folder.
        const FinalName second = reserveFinalName(save.path() + u"/./"_qs, u"a.txt"_qs);
        QCOMPARE(second.relativePath(), u"a (2).txt"_qs);
        first.reset();
        QCOMPARE(reserveFinalName(save.path(), u"a.txt"_qs).relativePath(), u"a (1).txt"_qs);

        QTemporaryDir other;
        QCOMPARE(reserveFinalName(other.path(), u"a.txt"_qs).relativePath(), u"a.txt"_qs);
    }

    void movingNeverReplacesAFileThatAppearedMeanwhile() {
        QTemporaryDir save;
        test_files::write(save.filePath(u"part"_qs), "new");
        FinalName name = reserveFinalName(save.path(), u"docs/report.pdf"_qs);
        QCOMPARE(name.relativePath(), u"docs/report.pdf"_qs);
        test_files::write(save.filePath(u"docs/report.pdf"_qs), "someone else's");

        moveToFinalName(save.filePath(u"part"_qs), name);

        QCOMPARE(name.relativePath(), u"docs/report (1).pdf"_qs);
        QCOMPARE(test_files::read(save.filePath(u"docs/report (1).pdf"_qs)), QByteArray("new"));
        QCOMPARE(test_files::read(save.filePath(u"docs/report.pdf"_qs)), QByteArray("someone else's"));
        QVERIFY(!QFile::exists(save.filePath(u"part"_qs)));
    }

    void movingAMissingFileFails() {
        QTemporaryDir save;
        FinalName name = reserveFinalName(save.path(), u"x.bin"_qs);
        QVERIFY_THROWS_EXCEPTION(transfer::FileSystemException,
                                 moveToFinalName(save.filePath(u"gone"_qs), name));
        QVERIFY(!QFile::exists(name.path()));
    }
};

QTEST_GUILESS_MAIN(TestFinalName)
#include "test_final_name.moc"
