/*
 * Checks the two steps that give an incoming file its place: cleaning its relative path and
 * finding a name that is not yet taken. Path rows expect either the cleaned path or the message of
 * the first check that fails, so they also pin the order of the checks. Name rows give
 * resolveUniqueFileName a callback that says which names exist, first from a set in memory, then
 * through isEntryTaken on a real temporary folder.
 */
#include "tests/support/test_files.h"
#include "zelvan_transfer/core/transfer/path_sanitizer.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using transfer::isEntryTaken;
using transfer::resolveUniqueFileName;
using transfer::sanitizeRelativePath;
using transfer::UnsafePathException;

namespace {

QString repeated(const QString &unit, int count) {
    return unit.repeated(count);
}

// Joins one-letter segments, so segments(17) has 17 parts and 16 slashes.
QString segments(int count) {
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << u"d"_qs;
    return parts.join(u'/');
}

// The outcome as one comparable text: the safe path, or "refused: <message>".
QString outcome(const QString &path) {
    // UnsafePathException alone becomes text; an exception of an unrelated type would leave the
    // test function and fail the run.
    try {
        return sanitizeRelativePath(path);
    } catch (const UnsafePathException &error) {
        return u"refused: "_qs + error.message();
    }
}

} // namespace

class TestPathSanitizer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sanitize_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");

        const QString empty = u"refused: empty or overlong path"_qs;
        const QString control = u"refused: control characters are not allowed"_qs;
        const QString absolute = u"refused: absolute paths are not allowed"_qs;
        const QString drive = u"refused: drive prefixes are not allowed"_qs;
        const QString depth = u"refused: path depth exceeds limit"_qs;
        const QString unsafe = u"refused: unsafe or empty path segment"_qs;
        const QString tooLong = u"refused: path segment exceeds limit"_qs;
        const QString forbidden = u"refused: windows-forbidden character"_qs;
        const QString reserved = u"refused: reserved device name"_qs;

        // Accepted paths and their safe form.
        QTest::newRow("backslashes become slashes") << u"a\\b\\c.txt"_qs << u"a/b/c.txt"_qs;
        QTest::newRow("trailing dots and blanks go") << u"report.   "_qs << u"report"_qs;
        QTest::newRow("mixed trailing dots and blanks") << u"name. . "_qs << u"name"_qs;
        QTest::newRow("leading blanks stay") << u"  report"_qs << u"  report"_qs;
        // The folder part is trimmed too, not just the file name.
        QTest::newRow("folder with trailing dot") << u"dir./file"_qs << u"dir/file"_qs;
        // The trim knows more than the ASCII blank: U+3000, U+00A0, U+FEFF, U+2009 and the dot
        // after a are removed. U+0085 is a control character in Unicode, yet it is trimmed here
        // and not refused like the tab and U+007F below.
        QTest::newRow("unicode blanks trimmed") << u"a\u3000\u00A0\uFEFF\u2009./b\u0085"_qs << u"a/b"_qs;
        QTest::newRow("inner dots and blanks stay") << u"my file.tar.gz"_qs << u"my file.tar.gz"_qs;
        QTest::newRow("16 segments") << segments(16) << segments(16);
        QTest::newRow("segment of 200") << repeated(u"x"_qs, 200) << repeated(u"x"_qs, 200);
        // Reserved names have to match the whole part before the first dot: COM10 has a digit too
        // many, console.txt merely begins with con, and COM0 and LPT0 are not on the list.
        QTest::newRow("COM10") << u"COM10"_qs << u"COM10"_qs;
        QTest::newRow("CONIN") << u"CONIN"_qs << u"CONIN"_qs;
        QTest::newRow("console.txt") << u"console.txt"_qs << u"console.txt"_qs;
        QTest::newRow("con_x") << u"con_x"_qs << u"con_x"_qs;
        QTest::newRow("COM0 and LPT0") << u"COM0/LPT0.log"_qs << u"COM0/LPT0.log"_qs;
        QTest::newRow("reserved name later in the text") << u"xcon.txt"_qs << u"xcon.txt"_qs;

        // Refusals, each with the first check that fails.
        QTest::newRow("empty") << QString() << empty;
        // The check on the whole text runs before the one on segments. 4096 units pass it, and the
        // same run of x then fails as a single segment longer than 200.
        QTest::newRow("4097 code units") << repeated(u"x"_qs, 4097) << empty;
        QTest::newRow("4096 code units pass the length check") << repeated(u"x"_qs, 4096) << tooLong;
        QTest::newRow("tab") << u"a\tb"_qs << control;
        QTest::newRow("tab before a forbidden char") << u"a?\tb"_qs << control;
        // The length of 3 is given because fromUtf16 would otherwise stop at the NUL and the row
        // would test a plain "a".
        QTest::newRow("NUL character") << QString::fromUtf16(u"a\0b", 3) << control;
        QTest::newRow("delete") << u"a\u007Fb"_qs << control;
        QTest::newRow("unix absolute") << u"/etc/passwd"_qs << absolute;
        // Backslashes count as slashes here as well, so the leading pair makes the path absolute.
        QTest::newRow("network path") << u"\\\\server\\share\\x"_qs << absolute;
        QTest::newRow("absolute before forbidden") << u"/a:b"_qs << absolute;
        QTest::newRow("drive relative") << u"C:x.txt"_qs << drive;
        QTest::newRow("drive absolute") << u"c:\\windows"_qs << drive;
        // One letter and a colon at the start count as a drive even when a file name follows. With
        // a digit in front, as in the next row, the colon falls through to the forbidden
        // characters.
        QTest::newRow("letter colon") << u"a:b.txt"_qs << drive;
        QTest::newRow("digit colon is no drive") << u"1:x.txt"_qs << forbidden;
        QTest::newRow("17 segments") << segments(17) << depth;
        // One a and 16 slashes split into 17 segments, 16 of them empty. Depth is checked before
        // the segments themselves, hence the depth message and not the one for an empty segment.
        QTest::newRow("17 with empty ones") << u"a"_qs + repeated(u"/"_qs, 16) << depth;
        QTest::newRow("parent") << u"../x"_qs << unsafe;
        QTest::newRow("current") << u"a/./b"_qs << unsafe;
        QTest::newRow("inner parent") << u"a/../b"_qs << unsafe;
        // A segment of dots and blanks has nothing left once trimmed, so three dots are refused
        // although they are not a parent reference.
        QTest::newRow("three dots") << u"a/.../b"_qs << unsafe;
        QTest::newRow("dots and blanks only") << u"a/. .\u3000/b"_qs << unsafe;
        QTest::newRow("double slash") << u"a//b"_qs << unsafe;
        QTest::newRow("trailing slash") << u"a/"_qs << unsafe;
        QTest::newRow("segment of 201") << repeated(u"x"_qs, 201) << tooLong;
        // Length is counted in UTF-16 units: 101 emoji are 202 units, above the limit of 200.
        QTest::newRow("surrogate pairs count twice") << repeated(u"\U0001F600"_qs, 101) << tooLong;
        // The "dir/" in front keeps "a:b" away from the start of the path, where it would be
        // refused as a drive instead.
        for (const QString &c : {u"<"_qs, u">"_qs, u":"_qs, u"\""_qs, u"|"_qs, u"?"_qs, u"*"_qs})
            QTest::newRow(qPrintable(u"forbidden "_qs + c)) << u"dir/a"_qs + c + u"b"_qs << forbidden;
        QTest::newRow("CON") << u"CON"_qs << reserved;
        QTest::newRow("con.txt") << u"con.txt"_qs << reserved;
        QTest::newRow("nul") << u"nul"_qs << reserved;
        QTest::newRow("lpt9.log") << u"lpt9.log"_qs << reserved;
        // The part before the first dot decides, so a second extension does not hide a reserved
        // name.
        QTest::newRow("AUX.tar.gz") << u"AUX.tar.gz"_qs << reserved;
        QTest::newRow("Com1.tar.gz") << u"Com1.tar.gz"_qs << reserved;
        QTest::newRow("reserved folder") << u"docs/PRN/x.txt"_qs << reserved;
        // The name check has to see the trimmed segment: "con . " becomes "con", which is
        // reserved.
        QTest::newRow("reserved after trimming") << u"con . "_qs << reserved;
#ifndef Q_OS_WIN
        // File names are limited in bytes here: 80 CJK characters are 240 bytes, 81 are 243.
        QTest::newRow("240 bytes") << repeated(u"\u6587"_qs, 80) << repeated(u"\u6587"_qs, 80);
        QTest::newRow("243 bytes") << u"dir/"_qs + repeated(u"\u6587"_qs, 81) << tooLong;
        // These are 200 UTF-16 units, which the unit limit admits, so the byte limit is what
        // refuses them.
        QTest::newRow("100 emoji are 400 bytes") << repeated(u"\U0001F600"_qs, 100) << tooLong;
#endif
    }

    void sanitize() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(outcome(path), expected);
    }

    void exceptionText() {
        // message() is the bare reason that outcome prints, while toString() and what() put the
        // class name in front.
        const UnsafePathException error(u"reserved device name"_qs);
        QCOMPARE(error.toString(), u"UnsafePathException: reserved device name"_qs);
        QCOMPARE(QString::fromUtf8(error.what()), error.toString());
    }

    void uniqueName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");

        QTest::newRow("free") << u"photo.jpg"_qs << QStringList() << u"photo.jpg"_qs;
        QTest::newRow("first") << u"photo.jpg"_qs << QStringList{u"photo.jpg"_qs} << u"photo (1).jpg"_qs;
        QTest::newRow("second") << u"a.txt"_qs << QStringList{u"a.txt"_qs, u"a (1).txt"_qs}
                                << u"a (2).txt"_qs;
        // Counting starts at 1, so a hole in the numbering is filled before a higher number is
        // tried.
        QTest::newRow("gap is reused")
            << u"a.txt"_qs << QStringList{u"a.txt"_qs, u"a (2).txt"_qs} << u"a (1).txt"_qs;
        QTest::newRow("last extension only")
            << u"backup.tar.gz"_qs << QStringList{u"backup.tar.gz"_qs} << u"backup.tar (1).gz"_qs;
        // A leading dot does not start an extension, so the number goes to the end of the name.
        QTest::newRow("dot file") << u".profile"_qs << QStringList{u".profile"_qs} << u".profile (1)"_qs;
        QTest::newRow("dot file with extension")
            << u".settings.json"_qs << QStringList{u".settings.json"_qs} << u".settings (1).json"_qs;
        QTest::newRow("in a folder") << u"docs/readme"_qs << QStringList{u"docs/readme"_qs}
                                     << u"docs/readme (1)"_qs;
        // The dot is looked for in the last segment alone. A search over the whole path would
        // split at the folder's dot and give "2 (1).0/notes".
        QTest::newRow("dot in the folder only")
            << u"2.0/notes"_qs << QStringList{u"2.0/notes"_qs} << u"2.0/notes (1)"_qs;
    }

    void uniqueName() {
        QFETCH(QString, name);
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        const QSet<QString> takenSet(taken.begin(), taken.end());
        // Records the names put to the callback, in order. The chosen name must be the last one
        // asked about, so even a free first name is checked once before it is returned.
        QStringList asked;
        const auto exists = [&](const QString &candidate) {
            asked << candidate;
            return takenSet.contains(candidate);
        };
        QCOMPARE(resolveUniqueFileName(name, exists), expected);
        // Candidates are tried in order and the search stops at the first free one.
        QCOMPARE(asked.takeLast(), expected);
        for (const QString &candidate : asked)
            QVERIFY2(takenSet.contains(candidate), qPrintable(candidate));
    }

    void uniqueNameRunsOut() {
        int asked = 0;
        const auto allButLast = [&](const QString &candidate) {
            ++asked;
            return candidate != u"x (9999).bin"_qs;
        };
        QCOMPARE(resolveUniqueFileName(u"x.bin"_qs, allButLast), u"x (9999).bin"_qs);
        // The plain name plus the suffixes 1 to 9999 make 10000 questions.
        QCOMPARE(asked, 10000);
        try {
            resolveUniqueFileName(u"x.bin"_qs, [](const QString &) { return true; });
            // Reached when no exception was thrown; QFAIL then records the failure and leaves the
            // test.
            QFAIL("every candidate was taken");
        } catch (const UnsafePathException &error) {
            QCOMPARE(error.message(), u"unable to resolve unique file name"_qs);
        }
    }

    // A folder or a dangling link takes a name just as a file does: a received file may replace none of them.
    void entriesOnDiskTakeNames() {
        // The folder and its contents are removed when dir goes out of scope.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir root(dir.path());
        QVERIFY(root.mkpath(u"photo.jpg"_qs));
        test_files::write(root.filePath(u"photo (1).jpg"_qs), {});
        // The link's target does not exist. QFile::exists follows links and would report this name
        // as free, so isEntryTaken has to notice the link itself for the result to be number 3.
        QVERIFY(QFile::link(root.filePath(u"nowhere"_qs), root.filePath(u"photo (2).jpg"_qs)));
        QVERIFY(root.mkpath(u"docs"_qs));

        const auto taken = [&](const QString &candidate) { return isEntryTaken(dir.path(), candidate); };
        QCOMPARE(resolveUniqueFileName(u"photo.jpg"_qs, taken), u"photo (3).jpg"_qs);
        QVERIFY(taken(u"docs"_qs));
        // The whole relative path counts: photo.jpg is taken in the root but still free inside
        // docs.
        QVERIFY(!taken(u"docs/photo.jpg"_qs));
    }
};

QTEST_GUILESS_MAIN(TestPathSanitizer)
#include "test_path_sanitizer.moc"
