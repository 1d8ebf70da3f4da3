/*
 * Checks how release manifests are parsed, how versions are compared and how a release is shown as
 * text. Most tests are table driven: a slot ending in _data fills rows, and Qt Test runs the slot
 * of the same name once for each row. Manifest text goes through the parse helper, which fixes the
 * app name and platform, and the accessors of the resulting release are compared with the row. A
 * refused manifest shows up as an empty optional. The tests share only constants, so they can run
 * in any order.
 */
#include "zelvan/update/release.h"
#include "zelvan/update/release_details.h"

#include <QTest>

using Json = nlohmann::ordered_json;

namespace {

const QString base = u"https://service.example/api"_qs;

// Json::parse throws on malformed text, so every manifest here must be well-formed JSON. An empty
// result then comes from ZelvanRelease::parse refusing the content.
std::optional<ZelvanRelease> parse(const char *manifest, const QString &baseUrl = base) {
    return ZelvanRelease::parse(Json::parse(manifest), baseUrl, u"zelvan-ondrix"_qs, u"windows-x86_64"_qs);
}

// A manifest for 0.3.0 with the given package entry for the configured platform.
QByteArray withEntry(const char *entry) {
    // The entry is pasted in as raw JSON, so a string value must bring its own quotes.
    return QByteArray("{\"version\":\"0.3.0\",\"platforms\":{\"windows-x86_64\":") + entry + "}}";
}

} // namespace

class TestRelease : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The valid column speaks of version alone, while newer depends on both version and current.
    void versionsCompareAsNumbers_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("newer");
        const QString current = u"0.2.1"_qs;
        QTest::newRow("patch") << u"0.2.2"_qs << current << true << true;
        QTest::newRow("minor") << u"0.3.0"_qs << current << true << true;
        QTest::newRow("major") << u"1.0.0"_qs << current << true << true;
        QTest::newRow("same") << u"0.2.1"_qs << current << true << false;
        QTest::newRow("older patch") << u"0.2.0"_qs << current << true << false;
        // The minor part decides before the patch: 1 is below 2, so the larger patch 9 against 1
        // does not count.
        QTest::newRow("older minor, larger patch") << u"0.1.9"_qs << current << true << false;
        // Compared as text, 0.10.0 would sort before 0.9.9, because the character 1 comes before
        // 9.
        QTest::newRow("ten after nine") << u"0.10.0"_qs << u"0.9.9"_qs << true << true;
        // Five digits is the longest part accepted; the row with 100000 shows the sixth being
        // refused.
        QTest::newRow("largest part") << u"99999.0.0"_qs << current << true << true;
        QTest::newRow("leading zero") << u"00.1.0"_qs << current << false << false;
        QTest::newRow("leading zero in a part") << u"01.2.3"_qs << current << false << false;
        QTest::newRow("two parts") << u"1.2"_qs << current << false << false;
        QTest::newRow("four parts") << u"1.2.3.4"_qs << current << false << false;
        QTest::newRow("six digits") << u"100000.0.0"_qs << current << false << false;
        QTest::newRow("space before") << u" 1.2.3"_qs << current << false << false;
        QTest::newRow("space after") << u"1.2.3 "_qs << current << false << false;
        QTest::newRow("prefix v") << u"v1.2.3"_qs << current << false << false;
        QTest::newRow("suffix") << u"1.2.3-beta"_qs << current << false << false;
        // These are Arabic-Indic digits, which Unicode-aware digit tests accept. Only ASCII 0 to 9
        // may count.
        QTest::newRow("other digits") << u"\u0661.\u0662.\u0663"_qs << current << false << false;
        // The version is well formed, but a current version of two parts cannot be compared, so
        // the answer is false even though 1 is above 0.
        QTest::newRow("invalid current") << u"1.0.0"_qs << u"0.2"_qs << true << false;
    }

    void versionsCompareAsNumbers() {
        QFETCH(QString, version);
        QFETCH(QString, current);
        QFETCH(bool, valid);
        QFETCH(bool, newer);
        QCOMPARE(zelvanValidVersion(version), valid);
        QCOMPARE(zelvanIsNewer(version, current), newer);
    }

    void manifestsAreReadOrRefused_data() {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("file");
        // The row values are wrapped in qint64 because Qt Test requires the streamed type to match
        // the column type exactly; a plain int would not.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("versionCode");

        // Holds a single slash after the base although the test passes a base ending in two, so
        // trailing slashes have to be dropped.
        const QString beside = base + u"/releases/zelvan-ondrix/0.3.0/setup.exe"_qs;
        QTest::newRow("file beside the manifest")
            << withEntry("{\"file\":\"setup.exe\",\"size\":1048576,\"version_code\":7}") << true << beside
            << u"setup.exe"_qs << qint64(1048576) << qint64(7);
        // An absolute url is enough without a file. The missing size and version code read as 0.
        QTest::newRow("absolute url, no file")
            << withEntry("{\"url\":\"https://cdn.example/z.exe\"}") << true << u"https://cdn.example/z.exe"_qs
            << QString() << qint64(0) << qint64(0);
        QTest::newRow("plain http url")
            << withEntry("{\"url\":\"http://cdn.example/z.exe\",\"file\":\"z.exe\"}") << true
            << u"http://cdn.example/z.exe"_qs << u"z.exe"_qs << qint64(0) << qint64(0);
        // A url that is not absolute is ignored, and the address is built from base, app, version
        // and file instead.
        QTest::newRow("relative url is replaced")
            << withEntry("{\"url\":\"z.exe\",\"file\":\"setup.exe\"}") << true << beside << u"setup.exe"_qs
            << qint64(0) << qint64(0);
        // The scheme is matched by case, so this url does not count as absolute. With no file to
        // build an address from, the manifest is refused.
        QTest::newRow("upper-case scheme is not absolute")
            << withEntry("{\"url\":\"HTTPS://cdn.example/z.exe\"}") << false << QString() << QString()
            << qint64(0) << qint64(0);
        QTest::newRow("size as text")
            << withEntry("{\"file\":\"a\",\"size\":\"1048576\"}") << true
            << base + u"/releases/zelvan-ondrix/0.3.0/a"_qs << u"a"_qs << qint64(1048576) << qint64(0);
        // The whole text must be a number: this gives 0, not 1, and the release is still accepted.
        QTest::newRow("size with a unit")
            << withEntry("{\"file\":\"a\",\"size\":\"1 MB\"}") << true
            << base + u"/releases/zelvan-ondrix/0.3.0/a"_qs << u"a"_qs << qint64(0) << qint64(0);
        // The fraction is cut off, not rounded, so 12.7 gives 12. The leading zero does not mean
        // octal: 010 is ten, not eight.
        QTest::newRow("fractional size")
            << withEntry("{\"file\":\"a\",\"size\":12.7,\"version_code\":\"010\"}") << true
            << base + u"/releases/zelvan-ondrix/0.3.0/a"_qs << u"a"_qs << qint64(12) << qint64(10);
        QTest::newRow("hexadecimal text")
            << withEntry("{\"file\":\"a\",\"size\":\"0x10\"}") << true
            << base + u"/releases/zelvan-ondrix/0.3.0/a"_qs << u"a"_qs << qint64(16) << qint64(0);
        // The text is about 1e20, above the qint64 limit of about 9.2e18. Converting a double such
        // as 1e300 to an integer out of range is undefined in C++, so the range must be checked
        // before the cast.
        QTest::newRow("sizes beyond 64 bits are 0")
            << withEntry("{\"file\":\"a\",\"size\":\"99999999999999999999\",\"version_code\":1e300}") << true
            << base + u"/releases/zelvan-ondrix/0.3.0/a"_qs << u"a"_qs << qint64(0) << qint64(0);
        QTest::newRow("number file name")
            << withEntry("{\"file\":2}") << true << base + u"/releases/zelvan-ondrix/0.3.0/2"_qs << u"2"_qs
            << qint64(0) << qint64(0);
        // File names must be a plain name, without separators or dot directories. The valid url in
        // each entry makes sure that the refusal is due to the name alone. The doubled escapes
        // leave one backslash after both C++ and JSON have read them.
        for (const char *path : {"\"dir/setup.exe\"", "\"dir\\\\setup.exe\"", "\".\"", "\"..\""}) {
            QTest::addRow("file %s", path)
                << withEntry((QByteArray("{\"url\":\"https://cdn.example/z.exe\",\"file\":") + path + "}")
                                 .constData())
                << false << QString() << QString() << qint64(0) << qint64(0);
        }
        QTest::newRow("neither file nor url")
            << withEntry("{\"size\":5}") << false << QString() << QString() << qint64(0) << qint64(0);
        QTest::newRow("entry not an object")
            << withEntry("\"setup.exe\"") << false << QString() << QString() << qint64(0) << qint64(0);
        QTest::newRow("other platform only")
            << QByteArray("{\"version\":\"0.3.0\",\"platforms\":{\"linux-x86_64\":{\"file\":\"a\"}}}")
            << false << QString() << QString() << qint64(0) << qint64(0);
        QTest::newRow("platforms not an object") << QByteArray("{\"version\":\"0.3.0\",\"platforms\":[]}")
                                                 << false << QString() << QString() << qint64(0) << qint64(0);
        QTest::newRow("invalid version")
            << QByteArray("{\"version\":\"0.3\",\"platforms\":{\"windows-x86_64\":{\"file\":\"a\"}}}")
            << false << QString() << QString() << qint64(0) << qint64(0);
        QTest::newRow("not an object")
            << QByteArray("[1]") << false << QString() << QString() << qint64(0) << qint64(0);
    }

    void manifestsAreReadOrRefused() {
        QFETCH(QByteArray, manifest);
        QFETCH(bool, accepted);
        const auto release = parse(manifest.constData(), base + u"//"_qs);
        QCOMPARE(release.has_value(), accepted);
        // The comparison above has already left the function on a mismatch, so only rows that
        // expect refusal return here. Their remaining columns are fillers.
        if (!release)
            return;
        QFETCH(QString, url);
        QFETCH(QString, file);
        QFETCH(qint64, size);
        QFETCH(qint64, versionCode);
        QCOMPARE(release->app(), u"zelvan-ondrix"_qs);
        QCOMPARE(release->version(), u"0.3.0"_qs);
        QCOMPARE(release->url(), url);
        QCOMPARE(release->file(), file);
        QCOMPARE(release->size(), size);
        QCOMPARE(release->versionCode(), versionCode);
    }

    void manifestTextsAreReadByTextForm() {
        const auto release =
            parse("{\"version\":\"0.3.0\",\"notes\":\"Fixes\",\"pub_date\":\"2025-01-02T03:04:05Z\","
                  "\"platforms\":{\"windows-x86_64\":{\"file\":\"a\",\"sha256\":\"ABCdef\"}}}");
        QVERIFY(release);
        QCOMPARE(release->notes(), u"Fixes"_qs);
        QCOMPARE(release->pubDate(), u"2025-01-02T03:04:05Z"_qs);
        // The digest is lowered to one case, while the notes and the date above come back
        // unchanged.
        QCOMPARE(release->sha256(), u"abcdef"_qs);
    }

    void notesFollowTheLanguage_data() {
        QTest::addColumn<QByteArray>("locales");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("notes");
        const QByteArray chinese = "{\"zh-TW\":\"A\",\"zh-CN\":\"B\"}";
        // No key equals zh, so the first one in document order with that language wins. This
        // relies on ordered_json: the default nlohmann::json sorts its keys, which would put zh-CN
        // first and give B.
        QTest::newRow("first key of the language") << chinese << u"zh"_qs << u"A"_qs;
        QTest::newRow("exact key first") << chinese << u"zh-CN"_qs << u"B"_qs;
        QTest::newRow("region of another key") << chinese << u"zh-HK"_qs << u"A"_qs;
        QTest::newRow("no key of the language") << chinese << u"en"_qs << u"default"_qs;
        // The exact key wins even when its text is empty, and the result is then the general
        // notes, not the text of zh-CN.
        QTest::newRow("empty text") << QByteArray("{\"zh\":\"\",\"zh-CN\":\"B\"}") << u"zh"_qs
                                    << u"default"_qs;
        QTest::newRow("case counts") << QByteArray("{\"ZH\":\"X\"}") << u"zh"_qs << u"default"_qs;
        QTest::newRow("underscore is no separator")
            << QByteArray("{\"zh_CN\":\"X\"}") << u"zh"_qs << u"default"_qs;
        QTest::newRow("not an object") << QByteArray("[\"zh\"]") << u"zh"_qs << u"default"_qs;
    }

    void notesFollowTheLanguage() {
        QFETCH(QByteArray, locales);
        QFETCH(QString, code);
        QFETCH(QString, notes);
        const QByteArray manifest =
            "{\"version\":\"0.3.0\",\"notes\":\"default\",\"notes_locales\":" + locales +
            ",\"platforms\":{\"windows-x86_64\":{\"file\":\"a\"}}}";
        const auto release = parse(manifest.constData());
        QVERIFY(release);
        QCOMPARE(release->notesFor(code), notes);
    }

    void sizesAndDetails_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"0 B"_qs;
        QTest::newRow("negative") << qint64(-5) << u"0 B"_qs;
        QTest::newRow("bytes") << qint64(512) << u"512 B"_qs;
        QTest::newRow("one and a half KB") << qint64(1536) << u"1.5 KB"_qs;
        QTest::newRow("one MB") << qint64(1048576) << u"1.0 MB"_qs;
        // 102400 / 1024 is 100, shown without a decimal, whereas 1.5 KB and 1.0 MB keep one.
        QTest::newRow("hundred KB") << qint64(102400) << u"100 KB"_qs;
        // GB is the largest unit, so 5 * 1024 GB stays 5120 GB. Starting from qint64 keeps the
        // product in 64 bits, as it would overflow an int.
        QTest::newRow("beyond GB") << qint64(5) * 1024 * 1024 * 1024 * 1024 << u"5120 GB"_qs;
    }

    void sizesAndDetails() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(zelvanFormatSize(bytes), text);
    }

    void detailsLineJoinsDateAndSize() {
        const ZelvanUpdateStrings &english = ZelvanUpdateStrings::resolve(u"en");
        // Dereferences the parse result directly, so the arguments must give an acceptable
        // manifest; pubDate is pasted in unescaped and must not contain quotes.
        const auto details = [&](const char *pubDate, int size) {
            const QByteArray manifest =
                QByteArray("{\"version\":\"0.3.0\",\"pub_date\":\"") + pubDate +
                "\",\"platforms\":{\"windows-x86_64\":{\"file\":\"a\",\"size\":" + QByteArray::number(size) +
                "}}}";
            return zelvanReleaseDetails(*parse(manifest.constData()), english);
        };
        // Only the first ten characters of the timestamp, the date, are shown.
        QCOMPARE(details("2025-01-02T03:04:05Z", 1536), u"2025-01-02  ·  Size 1.5 KB"_qs);
        // Nine characters are too short for a date and a size of 0 is left out, so nothing
        // remains, not even the separator.
        QCOMPARE(details("2025-01-0", 0), QString());
        QCOMPARE(details("", 512), u"Size 512 B"_qs);
        QCOMPARE(details("2025-01-02", 0), u"2025-01-02"_qs);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRelease)

#include "test_release.moc"
