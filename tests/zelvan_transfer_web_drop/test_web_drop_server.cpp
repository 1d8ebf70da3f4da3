/*
 * Runs a real drop server on a local port and checks it from outside, through raw HTTP requests
 * and the files that appear in the save folder. Each test starts its own server with
 * startServer(), so PIN failures and tokens do not carry over, and builds its request paths from
 * base(). The server's callbacks append to m_savedFiles and m_savedTexts, which are compared with
 * the replies and the folder. init() empties both lists and the folder before each row. Two
 * helpers stand in for a slow and a full disk; both act on the whole process and undo themselves
 * when they leave scope.
 */
#include "tests/support/raw_http_connection.h"
#include "tests/support/test_files.h"
#include "zelvan_transfer/engine/http/work_lanes.h"
#include "zelvan_transfer/engine/web_drop/web_drop_server.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using transfer::TransferFileMeta;
using transfer::WebDropMode;
using transfer::WebDropServer;

namespace {

// The rows with wrong PINs build on this value: "246" is a prefix of it and "24680" an extension,
// so a comparison of the common part alone would let them in.
const QString pin = u"2468"_qs;

// Every entry below the folder, part files included, as relative paths.
QStringList entries(const QString &folder) {
    QStringList found;
    // Hidden is needed for names that start with a dot. Folders themselves are not listed, so one
    // left empty does not show, and a folder that does not exist gives an empty list.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    // The iterator promises no order. Sorted by character code, "a (1).txt" comes before "a.txt",
    // because a space is lower than a dot; the expected lists follow this.
    found.sort();
    return found;
}

// The size is read from disk at this moment. A path with no file behind it gives 0, which is how
// the "gone" item gets its listed size.
TransferFileMeta fileItem(const QString &id, const QString &name, const QString &path) {
    return TransferFileMeta({.id = id, .fileName = name, .size = QFileInfo(path).size(), .localPath = path});
}

// Has no local path: the text travels in the preview. The size counts UTF-8 bytes, not characters,
// so "hello <there>" gives 13.
TransferFileMeta textItem(const QString &id, const QString &text) {
    return TransferFileMeta({.id = id,
                             .fileName = u"文本消息.txt"_qs,
                             .size = text.toUtf8().size(),
                             .fileType = u"text/plain"_qs,
                             .preview = text});
}

// Holds the I/O thread, which stands for a disk that takes no more bytes until released.
class HeldDisk {
public:
    // The semaphore starts at 0, so the task blocks the lane until release() is called, and work
    // posted later queues behind it. The task holds its own share of the semaphore, which keeps it
    // valid even if this object goes first.
    HeldDisk() {
        transfer::WorkLane::files().post([gate = m_gate] { gate->acquire(); });
    }
    // Frees the lane when a failed check returns early; otherwise later tests in this process
    // would hang on their file work.
    ~HeldDisk() { release(); }
    void release() {
        // Lets an explicit release() and the destructor both run while giving the permit just
        // once.
        if (!std::exchange(m_released, true))
            m_gate->release();
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

// Writes past `bytes` into any file fail, as on a full disk, while it lasts.
class FileSizeLimit {
public:
    // The limit applies to the whole process, so it also reaches writes made on the I/O thread.
    // With the signal ignored, such a write returns an error instead.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // Without this the process would be ended by the signal a write past the limit raises.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Just the soft limit is lowered. An unprivileged process could not raise a lowered hard
        // limit again, and the destructor would fail to restore it.
        const rlimit limit{bytes, m_previous.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the handler does, so there is no moment in which a write past
        // it could end the process.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

class TestWebDropServer : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_staged;
    // Path and size of each upload the server reported through onFile, in the order reported.
    QList<std::pair<QString, qint64>> m_savedFiles;
    QStringList m_savedTexts;

    // Returns a server that is already listening on a free port. Both modes get the same five
    // items: a ten-byte file, a text, the same file under a name with a folder and special
    // characters, a file that is not on disk, and an empty one. Without serverPin, requests need
    // no PIN.
    std::unique_ptr<WebDropServer> startServer(WebDropMode mode, std::optional<QString> serverPin = {},
                                               QString alias = u"Desk"_qs) {
        auto server = std::make_unique<WebDropServer>(WebDropServer::Options{
            .alias = std::move(alias),
            .files = {fileItem(u"ten"_qs, u"ten.bin"_qs, m_staged + u"/ten.bin"_qs),
                      textItem(u"text_1"_qs, u"hello <there>"_qs),
                      fileItem(u"named"_qs, u"folder/报告 it's (1).pdf"_qs, m_staged + u"/ten.bin"_qs),
                      fileItem(u"gone"_qs, u"gone.txt"_qs, m_staged + u"/gone.txt"_qs),
                      fileItem(u"empty"_qs, u"empty.txt"_qs, m_staged + u"/empty.txt"_qs)},
            .mode = mode,
            .onFile =
                [this](const QString &path, qint64 size) {
                    m_savedFiles.append({path, size});
                },
            .onText = [this](const QString &text) { m_savedTexts.append(text); },
            .pin = std::move(serverPin),
            .saveDir = saveDir(),
            .preferredPort = 0});
        server->start();
        return server;
    }

    QString saveDir() const { return m_dir.filePath(u"save"_qs); }
    // The token is part of each path, so it has to be taken from the very server the request goes
    // to.
    static QByteArray base(const WebDropServer &server) { return "/d/" + server.token().toLatin1(); }

    // The name goes into the header exactly as given, so callers percent-encode it themselves and
    // can also send malformed escapes. Without a name the header is left out altogether.
    HttpReply upload(const WebDropServer &server, const QByteArray &content,
                     const std::optional<QByteArray> &name) {
        QList<QByteArray> headers;
        if (name)
            headers << "X-File-Name: " + *name;
        return httpRequest(server.port(), "POST", base(server) + "/upload", headers, content);
    }

private Q_SLOTS:
    void init() {
        QVERIFY(m_dir.isValid());
        // The folder is removed and not made again, so uploads also have to work when it does not
        // exist yet.
        QDir(saveDir()).removeRecursively();
        m_staged = m_dir.filePath(u"staged"_qs);
        test_files::write(m_staged + u"/ten.bin"_qs, "0123456789");
        test_files::write(m_staged + u"/empty.txt"_qs, "");
        m_savedFiles.clear();
        m_savedTexts.clear();
    }

    void routes_data() {
        QTest::addColumn<WebDropMode>("mode");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target"); // "{base}" stands for "/d/<token>"
        QTest::addColumn<QList<QByteArray>>("headers");
        QTest::addColumn<int>("status");
        const auto send = WebDropMode::sendToBrowser;
        const auto receive = WebDropMode::receiveFromBrowser;
        // Rows that expect 404 or 405 mostly carry this header, so that a missing PIN cannot be
        // the reason for the refusal.
        const QList<QByteArray> right{"X-Pin: 2468"};

        // The page itself is served without a PIN although the server has one; the list, the files
        // and the uploads behind it ask for it.
        QTest::newRow("page") << send << QByteArray("GET") << QByteArray("{base}") << QList<QByteArray>{}
                              << 200;
        QTest::newRow("page with trailing slash")
            << send << QByteArray("GET") << QByteArray("{base}/") << right << 404;
        QTest::newRow("wrong token") << send << QByteArray("GET") << QByteArray("/d/AAAAAAAAAAAA") << right
                                     << 404;
        QTest::newRow("no token") << send << QByteArray("GET") << QByteArray("/d") << right << 404;
        QTest::newRow("other root") << send << QByteArray("GET") << QByteArray("/") << right << 404;
        QTest::newRow("page by POST") << send << QByteArray("POST") << QByteArray("{base}") << right << 404;
        QTest::newRow("list by POST")
            << send << QByteArray("POST") << QByteArray("{base}/api/files") << right << 404;
        QTest::newRow("upload by GET")
            << receive << QByteArray("GET") << QByteArray("{base}/upload") << right << 404;
        QTest::newRow("list, no PIN")
            << send << QByteArray("GET") << QByteArray("{base}/api/files") << QList<QByteArray>{} << 401;
        QTest::newRow("list, PIN header")
            << send << QByteArray("GET") << QByteArray("{base}/api/files") << right << 200;
        QTest::newRow("list, PIN query")
            << send << QByteArray("GET") << QByteArray("{base}/api/files?pin=2468") << QList<QByteArray>{}
            << 200;
        // A header that is present decides even when it is empty: the right PIN in the query does
        // not make up for it.
        QTest::newRow("list, empty header beats query")
            << send << QByteArray("GET") << QByteArray("{base}/api/files?pin=2468")
            << QList<QByteArray>{"X-Pin:"} << 401;
        QTest::newRow("list, PIN one longer") << send << QByteArray("GET") << QByteArray("{base}/api/files")
                                              << QList<QByteArray>{"X-Pin: 24680"} << 401;
        QTest::newRow("list, PIN one shorter") << send << QByteArray("GET") << QByteArray("{base}/api/files")
                                               << QList<QByteArray>{"X-Pin: 246"} << 401;
        QTest::newRow("download, no PIN")
            << send << QByteArray("GET") << QByteArray("{base}/file/ten") << QList<QByteArray>{} << 401;
        QTest::newRow("download") << send << QByteArray("GET") << QByteArray("{base}/file/ten?pin=2468")
                                  << QList<QByteArray>{} << 200;
        QTest::newRow("download, unknown id")
            << send << QByteArray("GET") << QByteArray("{base}/file/nope") << right << 404;
        // The item exists but has no file behind it; its text is delivered in the list instead.
        QTest::newRow("download, text item")
            << send << QByteArray("GET") << QByteArray("{base}/file/text_1") << right << 404;
        QTest::newRow("download, missing file")
            << send << QByteArray("GET") << QByteArray("{base}/file/gone") << right << 404;
        // The server was given the same items here too, so the 404 comes from the mode and not
        // from an unknown id.
        QTest::newRow("download in receive mode")
            << receive << QByteArray("GET") << QByteArray("{base}/file/ten") << right << 404;
        QTest::newRow("upload in send mode")
            << send << QByteArray("POST") << QByteArray("{base}/upload") << right << 405;
        // Together with the row above, this fixes the order of checks: the PIN comes first, so a
        // client without it gets 401 and does not learn that the mode is wrong.
        QTest::newRow("upload in send mode, no PIN")
            << send << QByteArray("POST") << QByteArray("{base}/upload") << QList<QByteArray>{} << 401;
        QTest::newRow("text in send mode")
            << send << QByteArray("POST") << QByteArray("{base}/text") << right << 405;
        QTest::newRow("upload, no PIN")
            << receive << QByteArray("POST") << QByteArray("{base}/upload") << QList<QByteArray>{} << 401;
        QTest::newRow("upload") << receive << QByteArray("POST") << QByteArray("{base}/upload") << right
                                << 200;
    }

    void routes() {
        QFETCH(WebDropMode, mode);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(QList<QByteArray>, headers);
        QFETCH(int, status);
        const auto server = startServer(mode, pin);
        // replace() changes the fetched target in place, and targets without "{base}" go out
        // unchanged. POST requests carry a one-byte body, while GET requests have none.
        const HttpReply reply =
            httpRequest(server->port(), method, target.replace("{base}", base(*server)), headers,
                        method == "POST" ? std::optional<QByteArray>("x") : std::nullopt);
        QCOMPARE(reply.status, status);
        // Refusals carry no text, whatever their reason.
        if (status >= 400)
            QCOMPARE(reply.body, QByteArray());
    }

    // The PIN in the query is read as forms write it: "+" and "%20" are spaces, "%2B" a plus. A malformed
    // escape is refused before any route sees it.
    void queryPinIsReadAsFormsWriteIt_data() {
        QTest::addColumn<QByteArray>("target"); // follows "/d/<token>"
        QTest::addColumn<int>("status");
        QTest::newRow("plus for the space") << QByteArray("/api/files?pin=a+b%2Bc") << 200;
        QTest::newRow("%20 for the space") << QByteArray("/api/files?pin=a%20b%2Bc") << 200;
        // Names are decoded as well as values: "p%69n" becomes "pin" and "%61" becomes "a". The
        // lower-case "%2b" counts the same as "%2B".
        QTest::newRow("escaped name and value") << QByteArray("/api/files?p%69n=%61+b%2bc") << 200;
        QTest::newRow("download") << QByteArray("/file/ten?pin=a+b%2Bc") << 200;
        // Decodes to "a b c", while the PIN is "a b+c".
        QTest::newRow("a literal plus is a space") << QByteArray("/api/files?pin=a+b+c") << 401;
        QTest::newRow("%2B is no space") << QByteArray("/api/files?pin=a%2Bb%2Bc") << 401;
        // The part before the cut-off escape is the right PIN, yet the answer is 400 and not 401:
        // the query is refused as a whole, before any PIN is compared.
        QTest::newRow("escape cut off") << QByteArray("/api/files?pin=a+b%2Bc%2") << 400;
        QTest::newRow("escape not hex") << QByteArray("/api/files?pin=a+b%zzc") << 400;
        QTest::newRow("not UTF-8") << QByteArray("/api/files?pin=%FF") << 400;
        // The bad escape sits in a parameter nobody asks for, and the PIN is right. The whole
        // query still has to be well formed.
        QTest::newRow("malformed elsewhere") << QByteArray("/api/files?x=%&pin=a+b%2Bc") << 400;
        // Follows the base path directly, so this is the page, which needs no PIN, and it is
        // refused all the same.
        QTest::newRow("page, malformed") << QByteArray("?x=%") << 400;
    }
    void queryPinIsReadAsFormsWriteIt() {
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        const auto server = startServer(WebDropMode::sendToBrowser, u"a b+c"_qs);
        QCOMPARE(httpRequest(server->port(), "GET", base(*server) + target).status, status);
    }

    // After five wrong PINs even the right one is answered with 401. Each attempt is a request of
    // its own, so the count has to outlast a single connection.
    void wrongPinsLockTheAddressOut() {
        const auto server = startServer(WebDropMode::sendToBrowser, pin);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(httpRequest(server->port(), "GET", base(*server) + "/api/files", {"X-Pin: 0000"}).status,
                     401);
        QCOMPARE(httpRequest(server->port(), "GET", base(*server) + "/api/files", {"X-Pin: 2468"}).status,
                 401);
    }

    void listsOfferedItemsOnlyWhenSending() {
        auto server = startServer(WebDropMode::sendToBrowser);
        HttpReply reply = httpRequest(server->port(), "GET", base(*server) + "/api/files");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/json; charset=utf-8"));
        // Compared byte for byte, so the order of items and keys counts too. A preview appears for
        // the text item alone, the missing file is still listed, and no local path is given away.
        QCOMPARE(reply.body, QByteArray("{\"mode\":\"sendToBrowser\",\"files\":["
                                        "{\"id\":\"ten\",\"fileName\":\"ten.bin\",\"size\":10,\"fileType\":"
                                        "\"application/octet-stream\"},"
                                        "{\"id\":\"text_1\",\"fileName\":\"文本消息.txt\",\"size\":13,"
                                        "\"fileType\":\"text/plain\",\"preview\":\"hello <there>\"},"
                                        "{\"id\":\"named\",\"fileName\":\"folder/报告 it's "
                                        "(1).pdf\",\"size\":10,\"fileType\":\"application/octet-stream\"},"
                                        "{\"id\":\"gone\",\"fileName\":\"gone.txt\",\"size\":0,\"fileType\":"
                                        "\"application/octet-stream\"},"
                                        "{\"id\":\"empty\",\"fileName\":\"empty.txt\",\"size\":0,"
                                        "\"fileType\":\"application/octet-stream\"}]}"));

        // The new server is started before the assignment destroys the old one, so the two briefly
        // run side by side. It holds the same items, yet its list is empty.
        server = startServer(WebDropMode::receiveFromBrowser);
        reply = httpRequest(server->port(), "GET", base(*server) + "/api/files");
        QCOMPARE(reply.body, QByteArray("{\"mode\":\"receiveFromBrowser\",\"files\":[]}"));
    }

    // The alias contains markup, both kinds of quotes and the text of a template placeholder. The
    // markup has to arrive escaped and the placeholder unchanged: filling in values one after
    // another over the growing page would put the token into the heading.
    void servesThePageWithItsValuesEscaped() {
        const auto server =
            startServer(WebDropMode::sendToBrowser, {}, u"<b>\"Desk\"</b> & 'co' {{tokenJson}}"_qs);
        const HttpReply reply = httpRequest(server->port(), "GET", base(*server));
        QCOMPARE(reply.header("content-type"), QByteArray("text/html; charset=utf-8"));
        const QString page = QString::fromUtf8(reply.body);
        const QString heading =
            u"来自「&lt;b&gt;&quot;Desk&quot;&lt;/b&gt; &amp; &#39;co&#39; {{tokenJson}}」的文件"_qs;
        // On failure this prints the first 400 characters of the page, enough to see what the
        // title became.
        QVERIFY2(page.contains(u"<title>"_qs + heading + u" · ZelvanOndrix</title>"_qs),
                 qPrintable(page.left(400)));
        QVERIFY(page.contains(u"<h1 id=\"heading\">"_qs + heading + u"</h1>"_qs));
        QVERIFY(page.contains(u"const MODE = \"sendToBrowser\";"_qs));
        QVERIFY(page.contains(u"const TOKEN = \""_qs + server->token() + u"\";"_qs));
        QVERIFY(!page.contains(u"<b>"_qs));

        const auto receiving = startServer(WebDropMode::receiveFromBrowser, {}, u"Desk"_qs);
        QVERIFY(QString::fromUtf8(httpRequest(receiving->port(), "GET", base(*receiving)).body)
                    .contains(u"<h1 id=\"heading\">发送到「Desk」</h1>"_qs));
    }

    void servesRanges_data() {
        QTest::addColumn<QByteArray>("range"); // empty: no header
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentRange");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("whole") << QByteArray() << 200 << QByteArray() << QByteArray("0123456789");
        QTest::newRow("0-0") << QByteArray("bytes=0-0") << 206 << QByteArray("bytes 0-0/10")
                             << QByteArray("0");
        QTest::newRow("5-") << QByteArray("bytes=5-") << 206 << QByteArray("bytes 5-9/10")
                            << QByteArray("56789");
        // The last three of ten bytes: 10 - 3 = 7, so the range is 7 to 9.
        QTest::newRow("-3") << QByteArray("bytes=-3") << 206 << QByteArray("bytes 7-9/10")
                            << QByteArray("789");
        // A suffix longer than the file is cut to the whole file but still answered with 206,
        // because a range was asked for.
        QTest::newRow("-20") << QByteArray("bytes=-20") << 206 << QByteArray("bytes 0-9/10")
                             << QByteArray("0123456789");
        QTest::newRow("5-100") << QByteArray("bytes=5-100") << 206 << QByteArray("bytes 5-9/10")
                               << QByteArray("56789");
        // An end too large for a 64-bit number is treated like any end past the file and cut to 9.
        // A start that large, further down, is refused instead.
        QTest::newRow("end past 64 bits") << QByteArray("bytes=8-99999999999999999999999") << 206
                                          << QByteArray("bytes 8-9/10") << QByteArray("89");
        QTest::newRow("10-") << QByteArray("bytes=10-") << 416 << QByteArray("bytes */10") << QByteArray();
        QTest::newRow("start past 64 bits") << QByteArray("bytes=99999999999999999999999-") << 416
                                            << QByteArray("bytes */10") << QByteArray();
        QTest::newRow("end before start")
            << QByteArray("bytes=5-4") << 416 << QByteArray("bytes */10") << QByteArray();
        // Each of the two ranges would be fine alone; a list of them is refused rather than
        // answered in parts.
        QTest::newRow("two ranges") << QByteArray("bytes=0-1,4-5") << 416 << QByteArray("bytes */10")
                                    << QByteArray();
        QTest::newRow("abc") << QByteArray("abc") << 416 << QByteArray("bytes */10") << QByteArray();
        QTest::newRow("spaces") << QByteArray("bytes= 0-1") << 416 << QByteArray("bytes */10")
                                << QByteArray();
        QTest::newRow("nothing") << QByteArray("bytes=-") << 416 << QByteArray("bytes */10") << QByteArray();
    }

    void servesRanges() {
        QFETCH(QByteArray, range);
        QFETCH(int, status);
        QFETCH(QByteArray, contentRange);
        QFETCH(QByteArray, body);
        const auto server = startServer(WebDropMode::sendToBrowser);
        const HttpReply reply = httpRequest(server->port(), "GET", base(*server) + "/file/ten",
                                            range.isEmpty() ? QList<QByteArray>{} : QList{"Range: " + range});
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.header("content-range"), contentRange);
        QCOMPARE(reply.body, body);
        // Content-Length counts the bytes of this answer, not of the file: "5-" gives 5, and a
        // refused range gives 0.
        QCOMPARE(reply.header("content-length"), QByteArray::number(body.size()));
        if (status != 416)
            QCOMPARE(reply.header("accept-ranges"), QByteArray("bytes"));
    }

    void downloadHeaders() {
        const auto server = startServer(WebDropMode::sendToBrowser);
        HttpReply reply = httpRequest(server->port(), "GET", base(*server) + "/file/named");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.header("content-type"), QByteArray("application/pdf"));
        // The folder part of the name is dropped. The two Chinese characters become three escaped
        // UTF-8 bytes each and the space "%20", while the apostrophe and parentheses stay as they
        // are.
        QCOMPARE(reply.header("content-disposition"),
                 QByteArray("attachment; filename*=UTF-8''%E6%8A%A5%E5%91%8A%20it's%20(1).pdf"));
        QCOMPARE(reply.body, QByteArray("0123456789"));

        reply = httpRequest(server->port(), "GET", base(*server) + "/file/empty");
        QCOMPARE(reply.status, 200);
        // The type of a download follows the item's name, whereas the list reports the general
        // binary type for this same item.
        QCOMPARE(reply.header("content-type"), QByteArray("text/plain"));
        QCOMPARE(reply.header("content-length"), QByteArray("0"));
        QCOMPARE(reply.body, QByteArray());
    }

    void storesUploadsUnderSafeUniqueNames() {
        const auto server = startServer(WebDropMode::receiveFromBrowser);
        test_files::write(saveDir() + u"/a.txt"_qs, "old");

        // The escaped slash becomes a real folder below the save folder, and the reply gives the
        // path relative to that folder.
        HttpReply reply = upload(*server, "report", "docs%2Freport.pdf");
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, QByteArray("{\"ok\":true,\"path\":\"docs/report.pdf\",\"size\":6}"));
        QCOMPARE(upload(*server, "new", "a.txt").body,
                 QByteArray("{\"ok\":true,\"path\":\"a (1).txt\",\"size\":3}"));
        // Two edge cases in one request: a missing name falls back to "upload.bin", and an empty
        // body still makes a file.
        QCOMPARE(upload(*server, "", std::nullopt).body,
                 QByteArray("{\"ok\":true,\"path\":\"upload.bin\",\"size\":0}"));
        QCOMPARE(upload(*server, "x", "%E7%AC%94%E8%AE%B0.txt").status, 200);
        // A name that decodes properly but may not be used, such as one that climbs out of the
        // folder or a reserved Windows device name, gets 400.
        QCOMPARE(upload(*server, "x", "..%2Fescape.txt").status, 400);
        QCOMPARE(upload(*server, "x", "CON.txt").status, 400);
        // Names that cannot be decoded get 500: a bad escape, a byte that UTF-8 does not allow,
        // and a character cut off after two of its three bytes.
        QCOMPARE(upload(*server, "x", "bad%zz.txt").status, 500);
        QCOMPARE(upload(*server, "x", "%FF.txt").status, 500);
        QCOMPARE(upload(*server, "x", "a.txt%E4%BD").status, 500);

        // Five entries: the old "a.txt" and the four accepted uploads. The five refused ones left
        // neither a file nor a part file.
        QCOMPARE(entries(saveDir()), (QStringList{u"a (1).txt"_qs, u"a.txt"_qs, u"docs/report.pdf"_qs,
                                                  u"upload.bin"_qs, u"笔记.txt"_qs}));
        QCOMPARE(test_files::read(saveDir() + u"/a.txt"_qs), QByteArray("old"));
        QCOMPARE(test_files::read(saveDir() + u"/a (1).txt"_qs), QByteArray("new"));
        QCOMPARE(m_savedFiles.size(), 4);
        QCOMPARE(m_savedFiles.first(), std::pair(QDir(saveDir()).filePath(u"docs/report.pdf"_qs), qint64(6)));
    }

    void parallelUploadsOfOneNameKeepBothFiles() {
        const auto server = startServer(WebDropMode::receiveFromBrowser);
        const QByteArray first(200'000, 'a');
        const QByteArray second(200'000, 'b');
        RawHttpConnection one(server->port());
        RawHttpConnection two(server->port());
        one.sendHead("POST", base(*server) + "/upload", {"X-File-Name: same.txt"}, first.size());
        // Sending just the start of each body keeps both uploads open, so neither name is taken by
        // a finished file when the second one begins.
        one.send(first.left(1000));
        two.sendHead("POST", base(*server) + "/upload", {"X-File-Name: same.txt"}, second.size());
        two.send(second.left(1000));
        QTRY_COMPARE(entries(saveDir()).size(), 2); // both part files, both uploads under way
        // The second upload gets the rest of its body first, so the order of finishing need not
        // match the order of starting.
        two.send(second.mid(1000));
        one.send(first.mid(1000));

        QCOMPARE(one.finish().status, 200);
        QCOMPARE(two.finish().status, 200);
        QCOMPARE(entries(saveDir()), (QStringList{u"same (1).txt"_qs, u"same.txt"_qs}));
        // Compared as a set, because either upload may win the plain name. Both bodies have to be
        // there whole and unmixed.
        QCOMPARE(QSet({test_files::read(saveDir() + u"/same.txt"_qs),
                       test_files::read(saveDir() + u"/same (1).txt"_qs)}),
                 QSet({first, second}));
    }

    void interruptedUploadsLeaveNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("connection dropped") << u"drop"_qs;
        QTest::newRow("server stopped") << u"stop"_qs;
        QTest::newRow("disk full") << u"full"_qs;
    }

    void interruptedUploadsLeaveNothing() {
        QFETCH(QString, how);
        const auto server = startServer(WebDropMode::receiveFromBrowser);
        RawHttpConnection connection(server->port());
        connection.sendHead("POST", base(*server) + "/upload", {"X-File-Name: cut.bin"}, 100'000);
        connection.send(QByteArray(10'000, 'x'));
        // Waits for the part file, so that the interruption hits an upload that has something to
        // clean up.
        QTRY_COMPARE(entries(saveDir()).size(), 1);
        if (how == u"stop") {
            server->stop();
        } else if (how == u"drop") {
            connection.abort();
        } else {
            // Lasts until the end of this branch, so the answer is awaited under the limit and the
            // follow-up upload below can write again. The limit lies below what was already sent,
            // so the rest of the body cannot fit.
            const FileSizeLimit full(1000);
            connection.send(QByteArray(90'000, 'x'));
            QCOMPARE(connection.finish().status, 500);
        }
        // The cleanup may come after the stop, the abort or the answer, so it is waited for.
        QTRY_COMPARE(entries(saveDir()), QStringList());
        QCOMPARE(m_savedFiles.size(), 0);

        // A stopped server can be started again and takes uploads as before.
        if (how == u"stop")
            server->start();
        // The name was released with the part file.
        QCOMPARE(upload(*server, "whole", "cut.bin").body,
                 QByteArray("{\"ok\":true,\"path\":\"cut.bin\",\"size\":5}"));
    }

    void uploadsWaitForASlowDisk_data() {
        QTest::addColumn<bool>("stopServer");
        QTest::newRow("disk catches up") << false;
        QTest::newRow("server stopped meanwhile") << true;
    }

    // The body is read no faster than the disk takes it: what the disk cannot take yet waits with the
    // sender, not in memory, and the answer comes only once the file is complete.
    void uploadsWaitForASlowDisk() {
        QFETCH(bool, stopServer);
        const auto server = startServer(WebDropMode::receiveFromBrowser);
        // More than the server and both sockets' buffers together can hold.
        const QByteArray body(96 * 1024 * 1024, 'z');
        // Declared after the server and therefore destroyed before it: if a check fails, the lane
        // is free again by the time the server goes down.
        HeldDisk disk;
        RawHttpConnection connection(server->port());
        connection.sendHead("POST", base(*server) + "/upload", {"X-File-Name: big.bin"}, body.size());
        connection.write(body);
        // The part file appears while the lane is still held, so creating it does not wait for
        // that lane.
        QTRY_COMPARE(entries(saveDir()).size(), 1);
        // Keeps the event loop running for a while, giving the server every chance to read on if
        // it did not hold back.
        QTest::qWait(300);
        QVERIFY(!connection.isClosed());
        // Bytes still queued at the sender show that reading has stopped; without that, the server
        // would by now have taken the whole 96 MiB into memory.
        QVERIFY(connection.bytesToWrite() > 0);

        if (stopServer) {
            // Stopping comes before the release, so the file work still waiting on the lane runs
            // after the server has stopped. It must leave no file and report none.
            server->stop();
            disk.release();
            QTRY_COMPARE(entries(saveDir()), QStringList());
            QCOMPARE(m_savedFiles.size(), 0);
            return;
        }
        disk.release();
        QCOMPARE(connection.finish().status, 200);
        QCOMPARE(entries(saveDir()), QStringList{u"big.bin"_qs});
        QCOMPARE(QFileInfo(saveDir() + u"/big.bin"_qs).size(), body.size());
        QCOMPARE(test_files::read(saveDir() + u"/big.bin"_qs), body);
    }

    void storesTexts_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("saved"); // empty: nothing saved
        QTest::newRow("json text") << QByteArray("{\"text\":\"hi\"}") << 200 << u"hi"_qs;
        QTest::newRow("raw body") << QByteArray("hello") << 200 << u"hello"_qs;
        // A body that is valid JSON but has no string under "text" is kept as it came, braces
        // included.
        QTest::newRow("text not a string") << QByteArray("{\"text\":5}") << 200 << u"{\"text\":5}"_qs;
        QTest::newRow("json array") << QByteArray("[\"hi\"]") << 200 << u"[\"hi\"]"_qs;
        QTest::newRow("chinese") << QByteArray("{\"text\":\"你好\\n\"}") << 200 << u"你好\n"_qs;
        // A byte order mark belongs to the text and is kept, whether it comes as a JSON escape or,
        // in the next row, as three raw bytes.
        QTest::newRow("json text with a byte order mark")
            << QByteArray("{\"text\":\"\\ufeffhi\"}") << 200 << u"\ufeffhi"_qs;
        QTest::newRow("raw body with a byte order mark")
            << QByteArray("\xef\xbb\xbfhello") << 200 << u"\ufeffhello"_qs;
        QTest::newRow("empty body") << QByteArray() << 400 << QString();
        QTest::newRow("empty json text") << QByteArray("{\"text\":\"\"}") << 400 << QString();
        // Bytes that are not UTF-8 are refused rather than replaced, so no altered text is saved.
        // The next row shows that a character cut off at the end counts as invalid too.
        QTest::newRow("invalid utf-8") << QByteArray("ab\xff\xfe") << 500 << QString();
        QTest::newRow("utf-8 cut off at the end") << QByteArray("ab\xe4\xbd") << 500 << QString();
        // The limit is inclusive: exactly maxTextBytes is stored, and one byte more gets 413.
        QTest::newRow("1 MiB") << QByteArray(WebDropServer::maxTextBytes, 'x') << 200
                               << QString(WebDropServer::maxTextBytes, u'x');
        QTest::newRow("above 1 MiB") << QByteArray(WebDropServer::maxTextBytes + 1, 'x') << 413 << QString();
    }

    void storesTexts() {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, saved);
        const auto server = startServer(WebDropMode::receiveFromBrowser);
        // The usual name is taken beforehand, so a stored text has to go to "message (1).txt" and
        // leave this one alone.
        test_files::write(saveDir() + u"/message.txt"_qs, "earlier");

        const HttpReply reply = httpRequest(server->port(), "POST", base(*server) + "/text", {}, body);
        QCOMPARE(reply.status, status);
        // An empty expected text marks the refused rows: the folder must hold just the earlier
        // file, and onText must not have been called.
        if (saved.isEmpty()) {
            QCOMPARE(entries(saveDir()), QStringList{u"message.txt"_qs});
            QCOMPARE(m_savedTexts, QStringList());
            return;
        }
        QCOMPARE(reply.body, QByteArray("{\"ok\":true,\"path\":\"message (1).txt\"}"));
        QCOMPARE(test_files::read(saveDir() + u"/message (1).txt"_qs), saved.toUtf8());
        QCOMPARE(test_files::read(saveDir() + u"/message.txt"_qs), QByteArray("earlier"));
        QCOMPARE(m_savedTexts, QStringList{saved});
        QCOMPARE(entries(saveDir()).size(), 2);
    }

    void oversizedHeaderIsRefused_data() { headerFloodRows(); }
    void oversizedHeaderIsRefused() {
        QFETCH(int, cut);
        const auto server = startServer(WebDropMode::receiveFromBrowser);
        RawHttpConnection peer(server->port());
        sendHeaderFlood(peer, base(*server) + "/api/files", 64 * 1024, cut);
        // On failure this prints the first 40 bytes received, which include the status line if an
        // answer came.
        QVERIFY2(peer.finish().status == 431, peer.received().left(40).constData());
    }

    // The first server still holds its port when the second asks for the same one, so start() has
    // to settle for another instead of failing.
    void takenPortFallsBackToAFreeOne() {
        auto first = startServer(WebDropMode::sendToBrowser);
        WebDropServer second({.saveDir = saveDir(), .preferredPort = first->port()});
        // No port is chosen before start(), so a URL built this early contains 0 and cannot be
        // used yet. The token, however, is already there.
        QCOMPARE(second.port(), quint16(0));
        QCOMPARE(second.urlFor(u"10.0.0.5"_qs), QUrl(u"http://10.0.0.5:0/d/"_qs + second.token()));
        second.start();
        QVERIFY(second.port() != 0);
        QVERIFY(second.port() != first->port());
        QCOMPARE(second.urlFor(u"10.0.0.5"_qs).toString(),
                 u"http://10.0.0.5:%1/d/%2"_qs.arg(second.port()).arg(second.token()));
        // Twelve characters that all stand for themselves in a URL, so base() and urlFor() can put
        // the token into a path without escaping.
        QVERIFY(QRegularExpression(u"^[A-Za-z0-9_-]{12}$"_qs).match(second.token()).hasMatch());
        QVERIFY(second.token() != first->token());
    }
};

// Runs the tests with an event loop but without a GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestWebDropServer)
#include "test_web_drop_server.moc"
