/*
 * Checks how the paths a person picks turn into a flat list of files to send.
 * collectFilesToStage() takes the paths in order, names a file inside a folder with the folder's
 * own name in front, such as "photos/2024/a.jpg", and hands files to a callback until the room is
 * used up. The tests share one tree, built once before them and only read afterwards.
 * fileTypeForName() is checked on names alone, most of which belong to no file.
 */
#include "tests/support/test_files.h"
#include "zelvan_ondrix/app/staging.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ondrix;

namespace {

QStringList namesOf(const QList<FileToStage> &files) {
    QStringList names;
    for (const FileToStage &file : files)
        names << file.name;
    return names;
}

} // namespace

class TestStaging : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &relative) const { return m_dir.path() + u'/' + relative; }

    // Relies on the callback having run for all files by the time collectFilesToStage() returns,
    // since the list is handed back right after.
    QList<FileToStage> collect(const QStringList &relativePaths, qsizetype room) const {
        QStringList paths;
        for (const QString &relative : relativePaths)
            paths << path(relative);
        QList<FileToStage> staged;
        collectFilesToStage(paths, room, [&](const FileToStage &file) { staged << file; });
        return staged;
    }

private Q_SLOTS:
    void initTestCase() {
        test_files::write(path(u"photos/2024/a.jpg"_qs), "jpeg");
        test_files::write(path(u"photos/.hidden"_qs), "h");
        test_files::write(path(u"loose.txt"_qs), "loose!");
        QVERIFY(QFile::link(path(u"loose.txt"_qs), path(u"photos/link.txt"_qs)));
        // The link is made before its target exists, which a symbolic link allows. Were it
        // followed, secret.txt would turn up under photos.
        QVERIFY(QFile::link(path(u"outside"_qs), path(u"photos/folder-link"_qs)));
        test_files::write(path(u"outside/secret.txt"_qs), "s");
        QVERIFY(QFile::link(path(u"loose.txt"_qs), path(u"top-link.txt"_qs)));
    }

    void namesFollowTheFolder() {
        const QList<FileToStage> staged = collect({u"photos"_qs, u"loose.txt"_qs, u"missing"_qs}, 500);
        QStringList names = namesOf(staged);
        // The order of files within a folder is not fixed, so the names are sorted; loose.txt was
        // given after the folder and is taken off first to prove it came last.
        QCOMPARE(names.takeLast(), u"loose.txt"_qs);
        names.sort();
        // Links inside a folder are neither followed nor staged.
        QCOMPARE(names, (QStringList{u"photos/.hidden"_qs, u"photos/2024/a.jpg"_qs}));
        // The content "loose!" has six bytes, and the missing path before it in the request has
        // added nothing.
        QCOMPARE(staged.last().size, 6);
        QCOMPARE(staged.last().path, path(u"loose.txt"_qs));
    }

    void aLinkGivenByTheUserIsFollowed() {
        // The entry keeps the link's name, but its size is that of the target, six bytes.
        const QList<FileToStage> staged = collect({u"top-link.txt"_qs}, 500);
        QCOMPARE(namesOf(staged), QStringList{u"top-link.txt"_qs});
        QCOMPARE(staged.first().size, 6);
    }

    void theRoomLimitsEveryPath_data() {
        QTest::addColumn<qsizetype>("room");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("looseStaged");
        QTest::newRow("no room") << qsizetype(0) << 0 << false;
        // The folder holds two files that can be staged. One fills the room, and loose.txt,
        // although small, is not taken either.
        QTest::newRow("room inside the folder stops at the folder") << qsizetype(1) << 1 << false;
        // Two files from the folder and loose.txt fill a room of three exactly.
        QTest::newRow("room for all") << qsizetype(3) << 3 << true;
    }
    void theRoomLimitsEveryPath() {
        QFETCH(qsizetype, room);
        QFETCH(int, count);
        QFETCH(bool, looseStaged);
        const QList<FileToStage> staged = collect({u"photos"_qs, u"loose.txt"_qs}, room);
        QCOMPARE(staged.size(), count);
        QCOMPARE(namesOf(staged).contains(u"loose.txt"_qs), looseStaged);
    }

    void fileTypesComeFromTheExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("jpeg") << u"photos/2024/a.jpg"_qs << u"image/jpeg"_qs;
        QTest::newRow("capital extension") << u"A.PNG"_qs << u"image/png"_qs;
        QTest::newRow("pdf") << u"doc.pdf"_qs << u"application/pdf"_qs;
        QTest::newRow("unknown") << u"data.zzqq"_qs << u"application/octet-stream"_qs;
        // Without an extension there is nothing to go by, so the general binary type is given.
        QTest::newRow("none") << u"photos/2024/raw"_qs << u"application/octet-stream"_qs;
    }
    void fileTypesComeFromTheExtension() {
        QFETCH(QString, name);
        QFETCH(QString, type);
        QCOMPARE(fileTypeForName(name), type);
    }
};

QTEST_GUILESS_MAIN(TestStaging)
#include "test_staging.moc"
