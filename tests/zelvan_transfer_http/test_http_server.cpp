/*
 * Runs an HttpServer on a loopback port in the same thread and event loop as the clients that call
 * it, and checks both ends of the exchange. A fresh plain server with short limits stands ready
 * before each test, and tests that need TLS replace it through startServer(). HttpClient is used
 * where the result of a request matters, RawHttpConnection where the exact bytes and their split
 * into writes matter, and CannedAnswerServer where the client itself is under test. Handlers leave
 * what they saw in members such as m_streamed, m_aborted and m_held, which the tests read between
 * turns of the event loop.
 */
#include "tests/support/http_client_call.h"
#include "tests/support/raw_http_connection.h"
#include "tests/support/refused_port.h"
#include "tests/support/test_files.h"
#include "tests/support/tls_fixtures.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/engine/http/http_server.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace http_test;
using namespace transfer;

namespace {

// Gives `size` bytes of a repeating pattern in the blocks the client asks for.
class PatternSource : public HttpBodySource {
public:
    explicit PatternSource(qint64 size)
        : m_size(size) {}
    qint64 size() const override { return m_size; }
    QByteArray read(qint64 maxBytes) override {
        QByteArray block;
        // Reaches 0 once everything is sent, so a further read gives an empty block. The pattern
        // goes by the position in the whole body, not in the block: after a first read of 300
        // bytes the next one begins with 300 % 251 = 49. The block sizes a client asks for
        // therefore don't change the bytes.
        const qint64 count = std::min(maxBytes, m_size - m_sent);
        for (qint64 i = 0; i < count; ++i)
            block.append(char((m_sent + i) % 251));
        m_sent += count;
        return block;
    }

private:
    qint64 m_size;
    qint64 m_sent = 0;
};

QByteArray pattern(qint64 size) {
    // One read of the full size gives the same bytes a client streams in many, which makes this
    // the expected content for such bodies.
    return PatternSource(size).read(size);
}

// A peer on 127.0.0.1 that answers every request with the same bytes, all in one write.
class CannedAnswerServer {
public:
    explicit CannedAnswerServer(QByteArray answer)
        : m_answer(std::move(answer)) {
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
            // The socket is a child of m_server and goes away with it, so nothing here has to
            // delete it.
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket] {
                if (socket->readAll().contains("\r\n\r\n"))
                    socket->write(m_answer);
            });
        });
        // Without a port argument the system picks a free one, which port() then reports.
        m_server.listen(QHostAddress::LocalHost);
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QByteArray m_answer;
};

} // namespace

class TestHttpServer : public QObject {
    Q_OBJECT

    HttpServer *m_server = nullptr;
    // Shared by all tests of the class; those that download write download.bin afresh before they
    // ask for it.
    QTemporaryDir m_dir;
    // What the streaming route saw.
    qint64 m_streamed = 0;
    int m_chunks = 0;
    // While set, the /stream handler pauses after each chunk it gets, so a test has to clear it
    // before it resumes the body.
    bool m_pauseStream = false;
    // Only the /stream handler sets this, so for other routes it stays false even when their
    // connection breaks.
    bool m_aborted = false;
    // Becomes null by itself when the exchange is destroyed, which lets a test see that the server
    // has let go of a request.
    QPointer<HttpExchange> m_held;

    // Replaces the running server, if there is one. The new one listens on another free port, so
    // clients have to be created after this call and read port() again. Limits and routes are in
    // place before listen(), so no request can meet a half-configured server.
    void startServer(std::optional<QSslConfiguration> tls = std::nullopt) {
        delete m_server;
        m_server = new HttpServer(this);
        // The times are short so that tests of silent peers end within a fraction of a second. The
        // 64 KiB of discarded body lie between the 1000 bytes and the 4 MiB that
        // earlyAnswerStopsTheBody sends, so its two rows fall on different sides of the limit.
        m_server->setLimits({.headerBytes = 1024,
                             .headerTimeout = std::chrono::milliseconds(300),
                             .idleTimeout = std::chrono::milliseconds(300),
                             .discardBytes = 64 * 1024});
        m_server->route("GET", "/echo-query", [](HttpExchange *exchange) {
            exchange->respond(HttpResponse::json(
                HttpStatus::ok, {{"x", exchange->request().queryValue(u"x"_qs).toStdString()}}));
        });
        m_server->route("POST", "/collect", [](HttpExchange *exchange) {
            // The handler has no branch for a longer body: with 65 bytes the server answers 413 on
            // its own.
            exchange->readBody(64, [exchange](QByteArray body) {
                HttpResponse response = HttpResponse::empty(HttpStatus::ok);
                response.body = body;
                exchange->respond(response);
            });
        });
        m_server->route("POST", "/stream", [this](HttpExchange *exchange) {
            m_streamed = 0;
            m_chunks = 0;
            // Both callbacks outlive this handler and work on the same digest, hence the shared
            // pointer.
            auto hash = std::make_shared<Sha256>();
            connect(exchange, &HttpExchange::aborted, this, [this] { m_aborted = true; });
            exchange->streamBody(
                [this, exchange, hash](QByteArrayView chunk) {
                    m_streamed += chunk.size();
                    ++m_chunks;
                    hash->update(chunk);
                    // The exchange is remembered along with the pause, because the test has to
                    // call resumeBody() on it from outside the handler.
                    if (m_pauseStream) {
                        exchange->pauseBody();
                        m_held = exchange;
                    }
                },
                [exchange, hash] {
                    HttpResponse response = HttpResponse::empty(HttpStatus::ok);
                    response.body = hash->finishHex().toLatin1();
                    exchange->respond(response);
                });
        });
        // Answers without asking for the body, which leaves it to the server to discard what still
        // comes or to cut the connection.
        m_server->route("POST", "/early", [](HttpExchange *exchange) {
            exchange->respond(HttpResponse::empty(HttpStatus::forbidden));
        });
        // Never answers. Clients of this route end by their own timeout or by abort().
        m_server->route("GET", "/silent", [this](HttpExchange *exchange) { m_held = exchange; });
        // The file from ?offset= on, ?length= bytes of it (all when absent); ?cutTo= shortens the file
        // after the body source has opened it.
        m_server->route("GET", "/file", [this](HttpExchange *exchange) {
            const HttpRequest &request = exchange->request();
            const QString path = m_dir.filePath(u"download.bin"_qs);
            const QString length = request.queryValue(u"length"_qs);
            HttpResponse response = HttpResponse::empty(HttpStatus::ok);
            // An absent offset is an empty string, which toLongLong() turns into 0, the start of
            // the file. An absent length can't go the same way, since 0 would ask for no bytes, so
            // it becomes nullopt.
            response.bodySource = std::make_shared<FileBodySource>(
                path, request.queryValue(u"offset"_qs).toLongLong(),
                length.isEmpty() ? std::nullopt : std::optional(length.toLongLong()));
            if (const QString cutTo = request.queryValue(u"cutTo"_qs); !cutTo.isEmpty())
                QFile::resize(path, cutTo.toLongLong());
            exchange->respond(response);
        });
        // Keeps every piece of the body as handed over, and answers the hash of them all at the end.
        m_server->route("POST", "/keep", [](HttpExchange *exchange) {
            // Nothing is hashed until the body has ended. If the connection reused the memory of
            // an earlier piece for later bytes, the digest would come out different.
            auto kept = std::make_shared<QList<BodyPiece>>();
            exchange->streamBody([kept](const BodyPiece &chunk) { kept->append(chunk); },
                                 [exchange, kept] {
                                     Sha256 hash;
                                     // A piece without a block doesn't hold on to its bytes, so it
                                     // counts as empty here. Its bytes are then missing from the
                                     // digest and the test fails, instead of passing by luck on
                                     // memory not yet overwritten.
                                     for (const BodyPiece &piece : *kept)
                                         hash.update(piece.block.isNull() ? QByteArrayView()
                                                                          : QByteArrayView(piece));
                                     HttpResponse response = HttpResponse::empty(HttpStatus::ok);
                                     response.body = hash.finishHex().toLatin1();
                                     exchange->respond(response);
                                 });
        });
        m_server->route("GET", "/cert", [](HttpExchange *exchange) {
            const QSslCertificate certificate = exchange->request().peerCertificate;
            HttpResponse response = HttpResponse::empty(HttpStatus::ok);
            // The digest of the DER form identifies the certificate the server saw, and a plain
            // word stands for a client that showed none.
            response.body = certificate.isNull() ? "none" : Sha256::hexOf(certificate.toDer()).toLatin1();
            exchange->respond(response);
        });
        m_server->route("GET", "/throws", [](HttpExchange *) { throw std::runtime_error("handler failed"); });
        m_server->listen(0, std::move(tls));
    }

    std::shared_ptr<Outcome> fetch(HttpClient &client, HttpClientRequest request) {
        auto outcome = start(client, std::move(request));
        // The macro returns from the function around it without a value when it fails, which a
        // function with a result can't do, so it sits in a lambda. After a timeout the test is
        // marked as failed and the outcome comes back unfinished, with status() at -1.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000); }();
        return outcome;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // connections or flags left by the one before.
    void init() {
        startServer();
        m_pauseStream = false;
        m_aborted = false;
    }

    void routesMatchMethodAndPathExactly_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("query decoded") << QByteArray("GET") << QByteArray("/echo-query?x=a%20b%2Bc") << 200
                                       << QByteArray(R"({"x":"a b+c"})");
        // A literal plus means a space here, while %2B stays a plus, so this gives the same value
        // as the row above.
        QTest::newRow("query as forms write it") << QByteArray("GET") << QByteArray("/echo-query?x=a+b%2Bc")
                                                 << 200 << QByteArray(R"({"x":"a b+c"})");
        // Empty parts between ampersands are skipped, and of x=1 and x=2 the first one wins.
        QTest::newRow("first of a repeated name")
            << QByteArray("GET") << QByteArray("/echo-query?&x=1&&x=2&") << 200 << QByteArray(R"({"x":"1"})");
        QTest::newRow("malformed query")
            << QByteArray("GET") << QByteArray("/echo-query?x=a%zz") << 400 << QByteArray();
        // The query is judged before the path: this is 400, although the path alone would give
        // 404.
        QTest::newRow("malformed query, unknown path")
            << QByteArray("GET") << QByteArray("/nowhere?x=%") << 400 << QByteArray();
        QTest::newRow("no query") << QByteArray("GET") << QByteArray("/echo-query") << 200
                                  << QByteArray(R"({"x":""})");
        QTest::newRow("trailing slash")
            << QByteArray("GET") << QByteArray("/echo-query/") << 404 << QByteArray();
        QTest::newRow("other method")
            << QByteArray("POST") << QByteArray("/echo-query") << 404 << QByteArray();
        QTest::newRow("unknown path") << QByteArray("GET") << QByteArray("/nowhere") << 404 << QByteArray();
        QTest::newRow("handler throws") << QByteArray("GET") << QByteArray("/throws") << 500 << QByteArray();
        // Exactly at the 64 bytes that /collect accepts, and echoed back.
        QTest::newRow("body within limit")
            << QByteArray("POST") << QByteArray("/collect") << 200 << QByteArray(64, 'b');
        QTest::newRow("body over limit")
            << QByteArray("POST") << QByteArray("/collect") << 413 << QByteArray();
    }
    void routesMatchMethodAndPathExactly() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, target);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), {});
        // For /collect the body column is both what is sent and what should come back. The row
        // over the limit expects an empty answer, so its 65 bytes have to come from here, chosen
        // by the row's name.
        const QByteArray sent =
            QByteArray(QTest::currentDataTag()) == "body over limit" ? QByteArray(65, 'b') : body;
        const auto outcome = fetch(client, request(method, target, method == "POST" ? sent : QByteArray()));
        // This also guards the next line: a failed request has status -1, so the test returns here
        // before it reads a response that isn't there.
        QCOMPARE(outcome->status(), status);
        QCOMPARE(outcome->response->body, body);
        if (!body.isEmpty() && body.startsWith('{'))
            QCOMPARE(outcome->response->header("content-type"),
                     QByteArray("application/json; charset=utf-8"));
    }

    void keepAliveServesPipelinedRequestsInOrder() {
        RawHttpConnection peer(m_server->port());
        // All three requests go out in one write, so the server has to find where each ends, the
        // second by its Content-Length of 3.
        peer.write("GET /echo-query?x=1 HTTP/1.1\r\nHost: a\r\n\r\n"
                   "POST /collect HTTP/1.1\r\nHost: a\r\nContent-Length: 3\r\n\r\nabc"
                   "GET /echo-query?x=2 HTTP/1.1\r\nHost: a\r\n\r\n");
        // Once the last answer is there, the earlier ones must be too, and their order can be read
        // off the positions in the buffer.
        QTRY_VERIFY(peer.received().contains(R"({"x":"2"})"));
        const QByteArray &received = peer.received();
        QVERIFY(received.indexOf(R"({"x":"1"})") < received.indexOf("abc"));
        QVERIFY(received.indexOf("abc") < received.indexOf(R"({"x":"2"})"));
        QCOMPARE(received.count("HTTP/1.1 200"), 3);
        QVERIFY(!peer.isClosed());
    }

    void malformedOrOversizedHeadersAreRefusedAndClosed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("statusLine");
        // Whether a handler was already waiting for the body and must hear that it broke off.
        QTest::addColumn<bool>("aborted");
        QTest::newRow("garbage") << QByteArray("NOT HTTP AT ALL\r\n\r\n") << QByteArray("HTTP/1.1 400")
                                 << false;
        QTest::newRow("header too long") << "GET / HTTP/1.1\r\nX-Long: " + QByteArray(2000, 'x') + "\r\n\r\n"
                                         << QByteArray("HTTP/1.1 431") << false;
        // Each within the limit on its own.
        QTest::newRow("request line and fields together too long")
            << "GET /echo-query?x=" + QByteArray(600, 'a') + " HTTP/1.1\r\nX-Long: " + QByteArray(600, 'b') +
                   "\r\n\r\n"
            << QByteArray("HTTP/1.1 431") << false;
        // The header is complete and valid, so the /stream handler is already running when zz
        // turns out not to be a hexadecimal size.
        QTest::newRow("bad chunk") << QByteArray(
                                          "POST /stream HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n")
                                   << QByteArray("HTTP/1.1 400") << true;
    }
    void malformedOrOversizedHeadersAreRefusedAndClosed() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, statusLine);
        QFETCH(bool, aborted);
        RawHttpConnection peer(m_server->port());
        peer.write(bytes);
        // Waiting for the close first means that everything the server sent has arrived before the
        // status line is checked.
        QTRY_VERIFY(peer.isClosed());
        QVERIFY2(peer.received().startsWith(statusLine), peer.received().constData());
        QCOMPARE(m_aborted, aborted);
    }

    // The answer goes out while the request's bytes are still being taken from the socket, and the peer's
    // hang-up can come in the same read.
    void peersHangingUpRightAfterTheirRequestLeaveTheServerRunning_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("refused") << QByteArray("NOT HTTP AT ALL\r\n\r\n");
        QTest::newRow("answered") << QByteArray("GET /echo-query?x=1 HTTP/1.1\r\nHost: a\r\n\r\n");
        QTest::newRow("answered, then closing")
            << QByteArray("GET /echo-query?x=1 HTTP/1.1\r\nHost: a\r\nConnection: close\r\n\r\n");
    }
    void peersHangingUpRightAfterTheirRequestLeaveTheServerRunning() {
        QFETCH(QByteArray, request);
        startServer(tls_fixtures::serving(u"server"_qs));
        // Whether the hang-up lands in the same read as the request depends on timing, so one
        // round would prove little.
        for (int round = 0; round < 30; ++round) {
            RawHttpConnection peer(m_server->port(), true);
            peer.write(request);
            peer.hangUp();
            QTRY_VERIFY(peer.isClosed());
        }
        // The server runs in this process, so a crash would have ended the test already. This
        // request shows that it also still answers.
        RawHttpConnection peer(m_server->port(), true);
        peer.write("GET /echo-query?x=2 HTTP/1.1\r\nHost: a\r\n\r\n");
        QTRY_VERIFY(peer.received().contains(R"({"x":"2"})"));
    }

    void headerIsMeasuredAcrossReads_data() {
        QTest::addColumn<bool>("tls");
        // Where each write after the request line ends: -1 sends everything at once, otherwise this many
        // bytes into the next field. Each read then holds less than the limit.
        QTest::addColumn<int>("cut");
        for (const bool tls : {false, true}) {
            const QByteArray over = tls ? "TLS, " : "plain, ";
            QTest::newRow(over + "one write") << tls << -1;
            QTest::newRow(over + "field by field") << tls << 0;
            QTest::newRow(over + "writes ending inside a field") << tls << 2;
        }
    }
    void headerIsMeasuredAcrossReads() {
        QFETCH(bool, tls);
        QFETCH(int, cut);
        if (tls)
            startServer(tls_fixtures::serving(u"server"_qs));
        // Only the size may end it: the header comes slowly, piece by piece.
        m_server->setLimits({.headerBytes = 1024});
        RawHttpConnection peer(m_server->port(), tls);
        // The flood is 64 times the limit, so a server that measured each read on its own would go
        // on reading far past the 1024 bytes.
        sendHeaderFlood(peer, "/echo-query", 64 * 1024, cut);
        QTRY_VERIFY(peer.isClosed());
        QVERIFY2(peer.received().startsWith("HTTP/1.1 431"), peer.received().left(40).constData());
    }

    void chunkedBodyAfterContinue() {
        RawHttpConnection peer(m_server->port());
        peer.write(
            "POST /stream HTTP/1.1\r\nHost: a\r\nTransfer-Encoding: chunked\r\nExpect: 100-continue\r\n\r\n");
        // The client holds its body back until this interim answer, so a server that waited for
        // the body first would never get it.
        QTRY_VERIFY(peer.received().startsWith("HTTP/1.1 100 Continue\r\n\r\n"));
        // Chunks of 3 and 2 bytes, then the empty one that ends the body: 5 bytes reach the
        // handler, without the framing.
        peer.write("3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
        QTRY_VERIFY(peer.received().endsWith(Sha256::hexOf("abcde").toLatin1()));
        QCOMPARE(m_streamed, 5);
    }

    void lastChunkArrivingInSmallPieces() {
        // Beast reads the line of the last chunk again with every later call and asserts that it has five
        // bytes then: a trailer that starts one byte at a time must not trip it.
        RawHttpConnection peer(m_server->port());
        for (const QByteArray &piece :
             {QByteArray("POST /stream HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n"), QByteArray("0\r\n"),
              QByteArray("X"), QByteArray("-A: b\r\n\r\n")}) {
            peer.write(piece);
            // Each piece has to leave the socket, and the short wait gives the server time to read
            // it, before the next is written. Otherwise they could arrive together and the case
            // under test would not occur.
            QVERIFY(QTest::qWaitFor([&] { return peer.bytesToWrite() == 0; }, 5000));
            QTest::qWait(20);
        }
        // The body has no bytes, so the answer is the digest of empty input; the trailer field
        // must not get into it.
        QTRY_VERIFY(peer.received().endsWith(Sha256::hexOf("").toLatin1()));
        QVERIFY(peer.received().startsWith("HTTP/1.1 200"));
    }

    void pausedBodyWaitsAndArrivesWhole() {
        m_pauseStream = true;
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), {});
        const qint64 size = 8 * 1024 * 1024;
        HttpClientRequest post = request("POST", "/stream");
        post.bodySource = std::make_shared<PatternSource>(size);
        auto outcome = start(client, post);
        QTRY_VERIFY(m_held);
        // The first chunk has paused the body by now. The count must stand still during the wait,
        // and it must be below the full size, or there would have been nothing left to hold back.
        const qint64 seen = m_streamed;
        QTest::qWait(100);
        QCOMPARE(m_streamed, seen);
        QVERIFY(seen < size);
        // Cleared before resuming: otherwise the next chunk would pause the body again and nobody
        // would resume it a second time.
        m_pauseStream = false;
        m_held->resumeBody();
        QTRY_VERIFY(outcome->done);
        QCOMPARE(outcome->status(), 200);
        QCOMPARE(outcome->response->body, Sha256::hexOf(pattern(size)).toLatin1());
    }

    void earlyAnswerStopsTheBody_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("keptOpen");
        // 1000 bytes are under the discard limit of 64 KiB, so the server reads past them and
        // keeps the connection.
        QTest::newRow("short body discarded") << qint64(1000) << true;
        QTest::newRow("long body cut") << qint64(4 * 1024 * 1024) << false;
    }
    void earlyAnswerStopsTheBody() {
        QFETCH(qint64, size);
        QFETCH(bool, keptOpen);
        RawHttpConnection peer(m_server->port());
        peer.write("POST /early HTTP/1.1\r\nHost: a\r\nContent-Length: " + QByteArray::number(size) +
                   "\r\n\r\n");
        // No byte of the body has been sent yet, so the answer can't have depended on it.
        QTRY_VERIFY(peer.received().startsWith("HTTP/1.1 403"));
        peer.write(pattern(size));
        // Follows directly behind the body. It is understood only if the server discards exactly
        // the declared number of bytes, and in the long case it must not be answered at all.
        peer.write("GET /echo-query?x=next HTTP/1.1\r\nHost: a\r\n\r\n");
        if (keptOpen) {
            QTRY_VERIFY(peer.received().contains(R"({"x":"next"})"));
        } else {
            QTRY_VERIFY(peer.isClosed());
            QVERIFY(!peer.received().contains("next"));
        }
    }

    void earlyAnswerReachesAClientStillSending() {
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), {});
        HttpClientRequest post = request("POST", "/early");
        // Far more than the server is willing to discard, so the connection is cut while the
        // client is still writing. The client has to report the 403 it was sent and not the failed
        // write.
        post.bodySource = std::make_shared<PatternSource>(64 * 1024 * 1024);
        QCOMPARE(fetch(client, post)->status(), 403);
    }

    void silentPeersAreDropped_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("aborted");
        QTest::newRow("header never ends") << QByteArray("GET /echo-query HTTP/1.1\r\nHost:") << false;
        // The handler has started and got 10 of the 100 bytes, so it must be told that the rest
        // won't come.
        QTest::newRow("body stalls") << QByteArray(
                                            "POST /stream HTTP/1.1\r\nContent-Length: 100\r\n\r\n0123456789")
                                     << true;
        QTest::newRow("idle keep-alive") << QByteArray("GET /echo-query HTTP/1.1\r\n\r\n") << false;
        // Answered at once, so the rest of the body is only read to be thrown away.
        QTest::newRow("body stalls after an early answer")
            << QByteArray("POST /early HTTP/1.1\r\nContent-Length: 100\r\n\r\n0123456789") << false;
    }
    void silentPeersAreDropped() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, aborted);
        RawHttpConnection peer(m_server->port());
        peer.write(bytes);
        // The server's own limits are 300 ms; the ten seconds only leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(peer.isClosed(), 10000);
        QCOMPARE(m_aborted, aborted);
    }

    void fileBodyIsStreamed_data() {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("length");
        const qint64 size = 3 * 1024 * 1024 + 7;
        QTest::newRow("whole file") << QByteArray() << qint64(0) << size;
        QTest::newRow("from an offset to the end")
            << QByteArray("?offset=1000001") << qint64(1000001) << size - 1000001;
        // Starts one byte before the first multiple of 256 KiB and ends one byte into the fourth
        // such stretch: 1 + 2 * 262144 + 1 = 524290 bytes. Mistakes by one at either end would
        // show in the comparison.
        QTest::newRow("a range across blocks")
            << QByteArray("?offset=262143&length=524290") << qint64(262143) << qint64(524290);
        QTest::newRow("a range within a block")
            << QByteArray("?offset=5&length=10") << qint64(5) << qint64(10);
    }
    void fileBodyIsStreamed() {
        QFETCH(QByteArray, query);
        QFETCH(qint64, from);
        QFETCH(qint64, length);
        // Has to be as long as the size in the data function, since the length expected of the row
        // that runs to the end is worked out from it.
        const QByteArray content = pattern(3 * 1024 * 1024 + 7);
        test_files::write(m_dir.filePath(u"download.bin"_qs), content);
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), {});
        const auto outcome = fetch(client, request("GET", "/file" + query));
        QCOMPARE(outcome->status(), 200);
        QCOMPARE(outcome->response->body, content.sliced(from, length));
    }

    // A file cut short while it is sent ends the answer with a broken connection, not a wait or a
    // complete-looking answer.
    void fileCutShortWhileSentBreaksTheAnswer() {
        test_files::write(m_dir.filePath(u"download.bin"_qs), pattern(8 * 1024 * 1024));
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), {});
        // The file is cut to 100 bytes after the body source has opened it at 8 MiB, so most of
        // the body can't be delivered.
        const auto outcome = fetch(client, request("GET", "/file?cutTo=100"));
        QVERIFY(outcome->error);
        QVERIFY(!outcome->response);
    }

    // Pieces the handler keeps stay as they were while the connection reads on.
    void keptBodyPiecesAreNotOverwritten() {
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), {});
        const qint64 size = 8 * 1024 * 1024 + 3;
        HttpClientRequest post = request("POST", "/keep");
        post.bodySource = std::make_shared<PatternSource>(size);
        const auto outcome = fetch(client, post);
        QCOMPARE(outcome->status(), 200);
        QCOMPARE(outcome->response->body, Sha256::hexOf(pattern(size)).toLatin1());
    }

    void tlsPinsTheServerAndSeesTheClient_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("presentCertificate");
        QTest::addColumn<QByteArray>("seen");
        const QString serverPin = Sha256::hexOf(tls_fixtures::certificate(u"server"_qs).toDer());
        const QByteArray clientPrint =
            Sha256::hexOf(tls_fixtures::certificate(u"client"_qs).toDer()).toLatin1();
        // The pin is given in capitals and still has to match, so its comparison must not depend
        // on letter case.
        QTest::newRow("pinned, client certificate") << serverPin.toUpper() << true << clientPrint;
        QTest::newRow("pinned, no client certificate") << serverPin << false << QByteArray("none");
        QTest::newRow("no pin") << QString() << false << QByteArray("none");
        // Has the length of a real digest but belongs to another certificate. The empty last
        // column stands for a handshake that must fail.
        QTest::newRow("wrong pin") << QString(64, u'0') << true << QByteArray();
    }
    void tlsPinsTheServerAndSeesTheClient() {
        QFETCH(QString, pin);
        QFETCH(bool, presentCertificate);
        QFETCH(QByteArray, seen);
        startServer(tls_fixtures::serving(u"server"_qs));
        HttpClientOptions options{.tls = true, .pinnedFingerprint = pin};
        if (presentCertificate) {
            options.localCertificate = tls_fixtures::certificate(u"client"_qs);
            options.localKey = tls_fixtures::key(u"client"_qs);
        }
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), options);
        const auto outcome = fetch(client, request("GET", "/cert"));
        if (seen.isEmpty()) {
            // The failure has to come from the handshake, under its own exception type, so that
            // callers can tell a wrong server from a broken connection.
            QVERIFY(outcome->failedWith<TlsHandshakeException>());
            return;
        }
        QCOMPARE(outcome->status(), 200);
        QCOMPARE(outcome->response->body, seen);
    }

    void clientReportsEachFailureKind() {
        // Only the wait for the answer is shortened; /silent accepts the request and then leaves
        // it open.
        HttpClientOptions quick{.answerTimeout = std::chrono::milliseconds(200)};
        HttpClient silent(u"127.0.0.1"_qs, m_server->port(), quick);
        QVERIFY(fetch(silent, request("GET", "/silent"))->failedWith<TransferTimeoutException>());

        const RefusedPort closedPort;
        QVERIFY(closedPort.port() != 0);
        HttpClient refused(u"127.0.0.1"_qs, closedPort.port(), {});
        const auto refusal = fetch(refused, request("GET", "/echo-query"));
        QVERIFY(refusal->failedWith<SocketException>());

        // A new server keeps the exchange left over from the timed-out request out of the way, so
        // m_held below belongs to the request about to be aborted.
        startServer();
        HttpClient aborted(u"127.0.0.1"_qs, m_server->port(), {});
        auto outcome = start(aborted, request("GET", "/silent"));
        // Aborting only after the handler has run makes sure that the request is really under way
        // on both sides.
        QTRY_VERIFY(m_held);
        aborted.abort();
        // Checked without another turn of the event loop: abort() has to report the outcome before
        // it returns.
        QVERIFY(outcome->done);
        QVERIFY(outcome->failedWith<HttpClientAborted>());
        // The server learns of the closed connection on a later turn and then destroys the
        // exchange, which empties the pointer.
        QTRY_VERIFY(m_held.isNull());
    }

    // The limit holds however the answer's bytes arrive: a length declared beyond it must not make the client
    // set aside that much memory first.
    void clientRefusesAnAnswerOverItsLimit_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("within the limit")
            << "HTTP/1.1 200 OK\r\nContent-Length: 1024\r\n\r\n" + pattern(1024) << true;
        // Only 11 bytes of the body ever come, so the client can't wait to count them; it has to
        // refuse by the declared length.
        QTest::newRow("declared far beyond it, body following the header")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 100000000000\r\n\r\nfirst bytes") << false;
        QTest::newRow("declared one byte beyond it")
            << "HTTP/1.1 200 OK\r\nContent-Length: 1025\r\n\r\n" + pattern(1025) << false;
        // The size 400 is hexadecimal for 1024, which just fits. The single byte of the next chunk
        // goes over, and no header announced the total.
        QTest::newRow("chunks beyond it") << "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" +
                                                 pattern(1024) + "\r\n1\r\nx\r\n0\r\n\r\n"
                                          << false;
    }
    void clientRefusesAnAnswerOverItsLimit() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, accepted);
        const CannedAnswerServer peer(answer);
        HttpClient client(u"127.0.0.1"_qs, peer.port(), {.maxResponseBody = 1024});
        const auto outcome = fetch(client, request("GET", "/"));
        if (accepted)
            QCOMPARE(outcome->status(), 200);
        else
            QVERIFY(outcome->failedWith<HttpProtocolError>());
    }

    void clientPassesOnTheBodySourceFailure_data() {
        QTest::addColumn<bool>("connectionOpen");
        QTest::newRow("new connection") << false;
        // The request is written at once, inside send(); its end still reaches done on a later turn.
        QTest::newRow("kept-alive connection") << true;
    }
    void clientPassesOnTheBodySourceFailure() {
        QFETCH(bool, connectionOpen);
        // size() still promises 1 MiB, so the request starts like any other and fails only when
        // its first block is read.
        struct Failing : PatternSource {
            Failing()
                : PatternSource(1 << 20) {}
            QByteArray read(qint64) override { throw std::out_of_range("source gave up"); }
        };
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), {});
        // A finished request leaves its connection open, so the next one doesn't have to wait for
        // a connect.
        if (connectionOpen)
            QCOMPARE(fetch(client, request("POST", "/collect", "open"))->status(), 200);
        HttpClientRequest post = request("POST", "/stream");
        post.bodySource = std::make_shared<Failing>();
        const auto outcome = start(client, post);
        // The callback must not run inside send(), even when the source fails there, because
        // callers may not have stored the outcome yet.
        QVERIFY(!outcome->done);
        QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 10000);
        QVERIFY(outcome->error);
        // The source's own exception has to arrive with its type kept, not wrapped in an error of
        // the client.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, std::rethrow_exception(outcome->error));
    }

    void clientReusesAKeptAliveConnection() {
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), {});
        // The bodies differ, so an answer left over from the first request would show up in the
        // second comparison.
        QCOMPARE(fetch(client, request("POST", "/collect", "one"))->response->body, QByteArray("one"));
        QCOMPARE(fetch(client, request("POST", "/collect", "two"))->response->body, QByteArray("two"));
    }
};

QTEST_GUILESS_MAIN(TestHttpServer)
#include "test_http_server.moc"
