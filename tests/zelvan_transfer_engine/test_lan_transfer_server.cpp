/*
 * Runs a LanTransferServer on the loopback address and checks its answers over TLS, both through a
 * full HTTP client and through raw connections that can stop, stall or garble a body. Before each
 * test a server is built on a fresh temporary folder, with callbacks that record session snapshots
 * and seen peers and that answer each offer as the test has chosen. A typical test offers items
 * with prepare-upload, takes the session id, tokens and resume offsets from the answer, uploads
 * with them, then compares statuses, snapshots and files on disk. Waiting is done by running the
 * event loop, so callbacks add to the shared lists during any call or wait.
 */
#include "tests/support/fake_clock.h"
#include "tests/support/http_client_call.h"
#include "tests/support/raw_http_connection.h"
#include "tests/support/test_files.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/core/security/tls_identity.h"
#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/engine/http/work_lanes.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_server.h"

#include <QCoro/QCoroSignal>
#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace http_test;
using namespace transfer;

namespace {

// An answer the test gives by hand, later or never.
class HeldDecision : public QObject {
    Q_OBJECT
Q_SIGNALS:
    // Emitted by the test, or by cleanup() for answers never given; the argument becomes the
    // result of the waiting answerLater().
    void answered(bool accepted);
};

// The task is finished by the time it is returned, so the server gets its answer without a
// suspension.
QCoro::Task<bool> answerNow(bool accepted) {
    co_return accepted;
}
// Fails through the task: the exception is stored in it and appears where the task is awaited, not
// at the call.
QCoro::Task<bool> failNow() {
    throw std::runtime_error("the decision failed");
    // Never reached, but a co_return in the body is what makes this function a coroutine. Without
    // it the throw would escape straight into the caller of the callback.
    co_return false;
}
// The pointer is taken by value and so lives in the coroutine's frame. The body runs up to the
// co_await before the call returns, so a signal emitted any time after that is received.
QCoro::Task<bool> answerLater(QPointer<HeldDecision> held) {
    // Awaited by name: GCC 12 may destroy a temporary of a co_await expression twice.
    auto answered = qCoro(held.data(), &HeldDecision::answered);
    const bool accepted = co_await answered;
    co_return accepted;
}

// Leaving out the content gives an entry with no "sha256" at all. The size is passed apart from
// the content, so a test can announce a size or a hash that the later upload does not match.
Json fileEntry(const QString &id, const QString &name, qint64 size, const QByteArray &content = {}) {
    Json entry{{"id", id}, {"fileName", name}, {"size", size}, {"fileType", "application/octet-stream"}};
    // The default argument is a null array, while an empty array made from "" is not null and
    // would still get a hash.
    if (!content.isNull())
        entry["sha256"] = Sha256::hexOf(content);
    return entry;
}

// The text travels inside the offer as "preview". The size counts UTF-8 bytes, not characters: two
// Chinese characters announce 6.
Json textEntry(const QString &id, const QString &text) {
    return Json{{"id", id},
                {"fileName", id + u".txt"_qs},
                {"size", text.toUtf8().size()},
                {"fileType", "text/plain"},
                {"preview", text}};
}

// Content that can be recomputed anywhere from its size and seed. It repeats every 23 bytes: with
// seed 'a' it runs from 'a' to 'w', and index 23 is 'a' again. Two seeds such as 'a' and 'b'
// differ at each index, so equal sizes still give different hashes.
QByteArray bytes(qint64 size, char seed = 'a') {
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[i] = char(seed + i % 23);
    return out;
}

// The resume offset a prepare-upload answer gives item "f", 0 when it gives none.
qint64 offsetOf(const PrepareUploadResponse &answer) {
    // The lookup gives a null pointer when the item has no entry, so a missing offset and an
    // offset of 0 look the same to the caller.
    const qint64 *offset = answer.resumeOffsets().find(u"f"_qs);
    return offset ? *offset : 0;
}

} // namespace

// Holds the server under test, the records its callbacks fill, and the helpers that build and send
// requests. The helpers act on the current m_server, so a test that replaces the server goes on
// with the new one unchanged.
class TestLanTransferServer : public QObject {
    Q_OBJECT

    std::optional<TlsIdentity> m_identity;
    // Kept as generated, with both PEM texts, because clientOptions() builds the client's
    // certificate and key from them.
    std::optional<GeneratedIdentity> m_senderIdentity;
    // Replacing it in init() also deletes the previous test's folder with what was stored there.
    // The server saves into "inbox" below it, not into the folder itself.
    std::unique_ptr<QTemporaryDir> m_save;
    // This object is the parent, yet makeServer() and cleanup() delete the server themselves.
    // After deleting it by hand a test must set this to null, or the next delete would hit a dead
    // pointer.
    LanTransferServer *m_server = nullptr;
    // Snapshots of all sessions in the order they were reported, newest last. Snapshots of
    // different sessions can alternate, so tests with more than one session look them up by
    // session id through latestOf().
    QList<TransferSession> m_snapshots;
    QList<PeerDevice> m_seen;
    // Read when an offer comes up for decision, so a test can hold the first offers and accept a
    // later one by changing this in between.
    enum class Decide { accept, refuse, fail, hold } m_decide = Decide::accept;
    // Answers still owed, oldest first. The objects have no parent; cleanup() answers and deletes
    // them.
    QList<QPointer<HeldDecision>> m_held;
    // The certificate fingerprint passed with the latest decision, or nothing when the sender
    // presented none. init() resets it, makeServer() does not.
    std::optional<QString> m_presented;
    // A copy of the first offered name, shared with the server's for as long as it keeps the offer.
    QString m_offeredName;
    // Counts the offers that got as far as being asked about, which tells an early refusal from a
    // refusal by answer.
    int m_decisions = 0;

    // The port and the https flag differ on purpose from what the server really does: routeTable()
    // checks that the info answer carries the real values instead of these.
    PeerDevice self() const {
        return PeerDevice({.fingerprint = m_identity->fingerprint(),
                           .alias = u"Receiver"_qs,
                           .version = u"2.1"_qs,
                           .deviceModel = u"linux"_qs,
                           .port = 53317,
                           .https = false,
                           .download = true});
    }

    // Replaces the current server and empties the records of the old one. m_save and m_identity
    // must be set already, since the save folder and self() read them. Without an identity the
    // server is built but not started, which leaves start() to the test.
    void makeServer(std::optional<QString> pin = std::nullopt, bool withIdentity = true, quint16 port = 0) {
        delete m_server;
        // Cleared after the delete, so that a snapshot reported while the old server goes down
        // does not end up among those of the new one.
        m_snapshots.clear();
        m_seen.clear();
        m_decisions = 0;
        // Assigned before start() is called, so when start() throws the member already points to
        // the new server: the test can still ask its port and cleanup() deletes it.
        m_server = new LanTransferServer(
            {.decideIncoming =
                 [this](const PeerDevice &, const OrderedMap<TransferFileMeta> &items,
                        const std::optional<QString> &presented) {
                     ++m_decisions;
                     m_presented = presented;
                     // An offer without items has no first name to copy; the name of an earlier
                     // offer then stays.
                     if (!items.isEmpty())
                         m_offeredName = items.begin()->second.fileName();
                     switch (m_decide) {
                     case Decide::accept:
                         return answerNow(true);
                     case Decide::refuse:
                         return answerNow(false);
                     case Decide::fail:
                         return failNow();
                     // Leaves the switch for the code below it, which creates the answer to be
                     // given by hand.
                     case Decide::hold:
                         break;
                     }
                     // Appended before the coroutine starts, so that the test finds the object in
                     // m_held as soon as the offer is waiting.
                     m_held.append(new HeldDecision);
                     return answerLater(m_held.last());
                 },
             .identity = withIdentity ? m_identity : std::nullopt,
             .onPeerSeen = [this](const PeerDevice &device) { m_seen.append(device); },
             .onSession = [this](const TransferSession &snapshot) { m_snapshots.append(snapshot); },
             .pin = pin,
             .port = port,
             .saveDir = m_save->filePath(u"inbox"_qs),
             .self = self()},
            this);
        if (withIdentity)
            m_server->start();
    }

    // The client accepts only the receiver's certificate, by its fingerprint. Its own certificate
    // is added on request, because whether a sender presents one is itself under test.
    HttpClientOptions clientOptions(bool presentSenderCertificate = false) const {
        HttpClientOptions options{.tls = true, .pinnedFingerprint = m_identity->fingerprint()};
        if (presentSenderCertificate) {
            options.localCertificate = QSslCertificate(m_senderIdentity->certPem.toUtf8());
            options.localKey = QSslKey(m_senderIdentity->keyPem.toUtf8(), QSsl::Rsa);
        }
        return options;
    }

    // Sends one request over a connection of its own and runs the event loop until the answer is
    // there, so the test reads as if the call were blocking. After 20 seconds a failure is
    // recorded and the unfinished outcome is returned.
    std::shared_ptr<Outcome> call(const QByteArray &method, const QByteArray &target,
                                  const QByteArray &body = {}, HttpHeaders headers = {},
                                  bool presentCertificate = false) {
        HttpClient client(u"127.0.0.1"_qs, m_server->port(), clientOptions(presentCertificate));
        // The namespace is needed here: inside its own initializer the plain name would mean the
        // variable being declared, not the function.
        HttpClientRequest request = http_test::request(method, target, body);
        request.headers = std::move(headers);
        auto outcome = start(client, request);
        // The macro returns without a value when it fails, which does not compile in a function
        // that returns an outcome. The lambda gives it a void function to leave, so on a timeout
        // the code after it still runs.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(outcome->done, 20000); }();
        return outcome;
    }

    // The fingerprint is what the sender claims about itself in the body. It is independent of any
    // certificate on the connection, so tests can play several devices without several identities.
    Json senderInfo(const QString &fingerprint = u"sender-fingerprint"_qs) const {
        return Json{{"alias", "Sender"},       {"version", "2.1"},           {"deviceModel", "linux"},
                    {"deviceType", "desktop"}, {"fingerprint", fingerprint}, {"port", 53317},
                    {"protocol", "https"},     {"download", false}};
    }

    // Entries are keyed by their own "id", so of two entries with one id the later one would
    // replace the earlier.
    QByteArray prepareBody(const QList<Json> &files,
                           const QString &fingerprint = u"sender-fingerprint"_qs) const {
        // Starting from an object matters for an empty list: it is sent as {}, where a default
        // Json value would be sent as null.
        Json map = Json::object();
        for (const Json &file : files)
            map[file["id"].get<std::string>()] = file;
        return serializeJson(Json{{"info", senderInfo(fingerprint)}, {"files", map}});
    }

    // The query is appended as it is and must bring its own question mark, as in "?pin=4821".
    std::shared_ptr<Outcome> prepare(const QList<Json> &files, const QByteArray &query = {},
                                     bool presentCertificate = false,
                                     const QString &fingerprint = u"sender-fingerprint"_qs) {
        return call("POST", "/api/localsend/v2/prepare-upload" + query, prepareBody(files, fingerprint), {},
                    presentCertificate);
    }

    // Only a 200 carries a session to decode. Other statuses give nothing, and that includes the
    // 204 of an offer that needs no upload.
    std::optional<PrepareUploadResponse> accepted(const std::shared_ptr<Outcome> &outcome) {
        if (outcome->status() != 200)
            return std::nullopt;
        return decodePrepareUploadResponse(*parseJson(outcome->response->body));
    }

    // The item must be one the session gave a token for, since the lookup is dereferenced. Nothing
    // is percent-encoded, so the id has to be fit for a query as it stands; the test with a space
    // and a plus in its id writes its own query.
    QByteArray uploadTarget(const PrepareUploadResponse &session, const QString &fileId) const {
        return "/api/localsend/v2/upload?sessionId=" + session.sessionId().toUtf8() +
               "&fileId=" + fileId.toUtf8() + "&token=" + session.files().find(fileId)->toUtf8();
    }

    // Without an offset no offset header is sent. The offset is raw text rather than a number, so
    // that tests can send "-1", an offset past the end or " 0x190 ".
    std::shared_ptr<Outcome> upload(const PrepareUploadResponse &session, const QString &fileId,
                                    const QByteArray &body, std::optional<QByteArray> offset = std::nullopt) {
        HttpHeaders headers;
        if (offset)
            headers.append({"X-ZelVan-Offset", *offset});
        return call("POST", uploadTarget(session, fileId), body, headers);
    }

    // An upload of item "f" of `content` from `offset` whose next `sent` bytes are on their way.
    std::unique_ptr<RawHttpConnection> startUpload(const PrepareUploadResponse &session,
                                                   const QByteArray &content, qint64 offset, qint64 sent) {
        // The leading colons reach the free function; the member of the same name hides it here.
        return ::startUpload(m_server->port(), uploadTarget(session, u"f"_qs), content, offset, sent);
    }
    // An upload of item "f" (100000 bytes) whose first 30000 bytes are sent; the test sends the rest.
    std::unique_ptr<RawHttpConnection> startPartialUpload(const PrepareUploadResponse &session) {
        // To finish such an upload a test sends bytes(100'000).mid(30'000). The pattern depends on
        // the index, so a fresh bytes(70'000) would not continue it.
        return startUpload(session, bytes(100'000), 0, 30'000);
    }

    // Needs at least one snapshot and gives the newest of any session, so it suits tests in which
    // one session is active at a time.
    const TransferSession &lastSnapshot() const { return m_snapshots.last(); }
    FileTransferState stateOf(const QString &fileId) const {
        return lastSnapshot().progressByFile().find(fileId)->state();
    }
    // Searches from the newest snapshot back, so the first match is the current state of the
    // session. The pointer leads into m_snapshots and is good only until the next snapshot is
    // appended, that is until the event loop runs again.
    const TransferSession *latestOf(const PrepareUploadResponse &session) const {
        for (auto snapshot = m_snapshots.crbegin(); snapshot != m_snapshots.crend(); ++snapshot)
            if (snapshot->sessionId() == session.sessionId())
                return &*snapshot;
        return nullptr;
    }
    // A session without a snapshot counts as failed. The tests wait for other statuses, so they
    // keep waiting instead of taking a missing snapshot for success.
    TransferStatus statusOf(const PrepareUploadResponse &session) const {
        const TransferSession *latest = latestOf(session);
        return latest ? latest->status() : TransferStatus::failed;
    }
    // The state of item "f" in the session's latest snapshot.
    FileTransferState itemStateOf(const PrepareUploadResponse &session) const {
        // As with statusOf(), a missing snapshot gives a state that no caller waits for, here
        // pending.
        const TransferSession *latest = latestOf(session);
        return latest ? latest->progressByFile().find(u"f"_qs)->state() : FileTransferState::pending;
    }
    // Creates the folder first, since the server may not have made it yet. The file is closed on
    // return, so its full length is on disk before the next request looks at it.
    void writePart(const QString &path, const QByteArray &content) {
        QDir().mkpath(QFileInfo(path).path());
        QFile part(path);
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(content);
    }
    // The names begin with a dot, and QDir leaves such files out on Unix unless hidden ones are
    // asked for.
    QStringList partFiles() const {
        return QDir(m_server->saveDir()).entryList({u".zelvan_resume_*.part"_qs}, QDir::Files | QDir::Hidden);
    }

    // A session of `item` (content `content`) from the sender `fingerprint` whose upload broke off a third of
    // the way: the item failed, its bytes stay for a resume.
    std::optional<PrepareUploadResponse> brokenOffSession(const Json &item, const QByteArray &content,
                                                          const QString &fingerprint) {
        auto session = accepted(prepare({item}, {}, false, fingerprint));
        if (!session)
            return std::nullopt;
        // For 100000 bytes this sends the first 33333. The announced size stays whole, so the
        // server goes on waiting for the rest.
        auto peer = startUpload(*session, content, 0, content.size() / 3);
        // The connection may be dropped only after the server has taken in some bytes; dropped
        // earlier, there might be nothing to resume from.
        if (!QTest::qWaitFor([&] { return itemStateOf(*session) == FileTransferState::transferring; },
                             10'000))
            return std::nullopt;
        // Destroying the connection closes it, which the server meets as an interrupted body.
        peer.reset();
        if (!QTest::qWaitFor([&] { return itemStateOf(*session) == FileTransferState::failed; }, 10'000))
            return std::nullopt;
        return session;
    }

    // The two ways a session is cancelled: by its sender over the protocol, or by the person on this side.
    enum class Cancel { byPeer, here };
    // The protocol way goes through HTTP and waits for the answer without checking it; the local
    // way calls the server directly. Tests run both because they must have the same effect on part
    // files that another session uses.
    void cancel(const PrepareUploadResponse &session, Cancel how) {
        if (how == Cancel::byPeer)
            call("POST", "/api/localsend/v2/cancel?sessionId=" + session.sessionId().toUtf8());
        else
            m_server->cancelSession(session.sessionId());
    }

private Q_SLOTS:
    // Both identities serve all tests of the class. The receiver's has to exist before the first
    // init(), because makeServer() passes it on and self() dereferences it.
    void initTestCase() {
        const GeneratedIdentity receiver = transfer::generateIdentity();
        m_identity = TlsIdentity(receiver.certPem, receiver.keyPem, receiver.fingerprint);
        m_senderIdentity = transfer::generateIdentity();
    }

    // Runs before each test and also before each data row. The folder comes before makeServer(),
    // which derives the save folder from it.
    void init() {
        m_save = std::make_unique<QTemporaryDir>();
        m_decide = Decide::accept;
        m_presented.reset();
        makeServer();
    }

    // The server goes first and the held answers second: no late answer can then start a session
    // or report a snapshot in a test that is already over.
    void cleanup() {
        delete m_server;
        m_server = nullptr;
        // Late answers let the waiting coroutines end; the server ignores them.
        for (const auto &held : std::as_const(m_held))
            Q_EMIT held->answered(false);
        // Gives the event loop a turn, so that coroutines woken by the signals can end before the
        // objects they waited on are deleted.
        QTest::qWait(20);
        qDeleteAll(m_held);
        m_held.clear();
    }

    // A wrong method on a known path gives 404, just as an unknown path does, and a trailing slash
    // makes another path. The two download routes answer 501, but only to GET.
    void routeTable_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("status");
        const QByteArray base = "/api/localsend/v2/";
        QTest::newRow("info") << QByteArray("GET") << base + "info" << 200;
        QTest::newRow("info with query") << QByteArray("GET") << base + "info?x=1" << 200;
        QTest::newRow("info trailing slash") << QByteArray("GET") << base + "info/" << 404;
        QTest::newRow("info by POST") << QByteArray("POST") << base + "info" << 404;
        QTest::newRow("prepare-upload by GET") << QByteArray("GET") << base + "prepare-upload" << 404;
        QTest::newRow("register empty body") << QByteArray("POST") << base + "register" << 400;
        // An unknown session is 403 for an upload, as a wrong token is, while cancelling one gives
        // 404.
        QTest::newRow("upload unknown session")
            << QByteArray("POST") << base + "upload?sessionId=x&fileId=y&token=z" << 403;
        QTest::newRow("cancel unknown session")
            << QByteArray("POST") << base + "cancel?sessionId=nope" << 404;
        QTest::newRow("prepare-download") << QByteArray("GET") << base + "prepare-download" << 501;
        QTest::newRow("download") << QByteArray("GET") << base + "download" << 501;
        QTest::newRow("prepare-download by POST") << QByteArray("POST") << base + "prepare-download" << 404;
        QTest::newRow("v1") << QByteArray("GET") << QByteArray("/api/localsend/v1/info") << 404;
    }
    // The request carries no body, which is why the POST rows test only answers that come without
    // one. Rows with 200 also have their description decoded, with the loopback address as the
    // peer's own.
    void routeTable() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, status);
        const auto outcome = call(method, path);
        QCOMPARE(outcome->status(), status);
        if (status == 501)
            QCOMPARE(outcome->response->body, QByteArray(R"({"error":"reverse download is not available"})"));
        if (status == 200) {
            const auto announced = decodeAnnouncement(*parseJson(outcome->response->body), u"127.0.0.1"_qs);
            QVERIFY(announced);
            // HTTPS and the listening port, whatever the own description says.
            QVERIFY(announced->https());
            QCOMPARE(announced->port(), int(m_server->port()));
            QCOMPARE(announced->fingerprint(), m_identity->fingerprint());
        }
    }

    // The rows come from a shared helper and differ in the value of "cut", which the flood helper
    // receives together with the size of 65536 bytes.
    void oversizedHeaderIsRefused_data() { headerFloodRows(); }
    void oversizedHeaderIsRefused() {
        QFETCH(int, cut);
        RawHttpConnection peer(m_server->port(), true);
        sendHeaderFlood(peer, "/api/localsend/v2/info", 64 * 1024, cut);
        // The start of the answer is printed when the check fails, so a wrong status or an empty
        // reply can be told apart.
        QVERIFY2(peer.finish().status == 431, peer.received().left(40).constData());
    }

    void registerReportsThePeerWithItsAddress() {
        // The body names no address, so the one recorded for the peer can only come from the
        // connection.
        Json body = senderInfo();
        body["announce"] = false;
        const auto outcome = call("POST", "/api/localsend/v2/register", serializeJson(body));
        QCOMPARE(outcome->status(), 200);
        QCOMPARE(m_seen.size(), 1);
        QCOMPARE(m_seen.first().ip(), u"127.0.0.1"_qs);
        // 70 * 1024 spaces are 71680 bytes. The answer is 413 and not the 400 of an unusable body,
        // so the size is judged before the content.
        QCOMPARE(call("POST", "/api/localsend/v2/register", QByteArray(70 * 1024, ' '))->status(), 413);
    }

    void takenPortFallsBackToAFreeOne() {
        // Keeps its port taken until the end of the test, so the server cannot get it by trying
        // again.
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost));
        makeServer(std::nullopt, true, holder.serverPort());
        // A port of 0 would mean that the server is not listening at all, which the next
        // comparison alone would let through.
        QVERIFY(m_server->port() != 0);
        QVERIFY(m_server->port() != holder.serverPort());
        QCOMPARE(call("GET", "/api/localsend/v2/info")->status(), 200);
    }

    // The missing identity is reported by start() and not by the constructor. The port stays 0, so
    // nothing was opened before the check failed.
    void startNeedsAnIdentity() {
        makeServer(std::nullopt, false);
        try {
            m_server->start();
            QFAIL("start must fail");
        } catch (const std::logic_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"TLS identity is required for HTTPS"_qs);
        }
        QCOMPARE(m_server->port(), quint16(0));
    }

    void startFailsWithoutASaveFolder() {
        // A file where the save folder should be: receiving could never store anything.
        QVERIFY(QDir(m_server->saveDir()).removeRecursively());
        QFile blocker(m_server->saveDir());
        // Opening for writing creates the file, and as long as it exists no folder of that name
        // can be made.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The exception comes out of start() inside makeServer(), after m_server was set to the
        // new server, so the next line asks the server that failed.
        QVERIFY_THROWS_EXCEPTION(FileSystemException, makeServer());
        QCOMPARE(m_server->port(), quint16(0));
    }

    // The wrong PINs are near misses, shorter, longer or off by one digit, so a comparison of a
    // prefix or of the length alone would show. The encoded row decodes to "a b+ü": %20 is the
    // space, %2B the plus and %C3%BC the two UTF-8 bytes of the last letter.
    void pinTable_data() {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("status");
        QTest::newRow("no pin given") << u"4821"_qs << QByteArray() << 401;
        QTest::newRow("one shorter") << u"4821"_qs << QByteArray("?pin=482") << 401;
        QTest::newRow("one longer") << u"4821"_qs << QByteArray("?pin=48210") << 401;
        QTest::newRow("one different") << u"4821"_qs << QByteArray("?pin=4831") << 401;
        QTest::newRow("right") << u"4821"_qs << QByteArray("?pin=4821") << 200;
        QTest::newRow("right, encoded") << u"a b+ü"_qs << QByteArray("?pin=a%20b%2B%C3%BC") << 200;
        QTest::newRow("empty pin asks nothing") << QString() << QByteArray() << 200;
    }
    void pinTable() {
        QFETCH(QString, pin);
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        // The empty row passes an optional that does hold a string, only an empty one. It must act
        // like no PIN at all.
        makeServer(pin);
        QCOMPARE(prepare({fileEntry(u"f"_qs, u"a.bin"_qs, 3)}, query)->status(), status);
        // A refused PIN is refused before anything is read or reported.
        QCOMPARE(m_seen.isEmpty(), status == 401);
    }

    // Every value of every route's query is read as forms write it: "+" and "%20" are spaces, "%2B" a plus.
    // A malformed escape is refused before any route sees it.
    void queryValuesAreReadAsFormsWriteThem_data() {
        QTest::addColumn<QByteArray>("route");
        QTest::addColumn<QByteArray>("query"); // "{session}" and "{token}" stand for those of the offer
        QTest::addColumn<int>("status");
        const QByteArray prepare = "prepare-upload";
        const QByteArray upload = "upload";
        const QByteArray cancel = "cancel";
        // The braces are filled in when the row runs, because the session and its token exist only
        // after the offer. Each upload row appends the fileId it tests.
        const QByteArray session = "sessionId={session}&token={token}&";
        QTest::newRow("pin, plus for the space") << prepare << QByteArray("pin=a+b%2Bc") << 200;
        QTest::newRow("pin, %20 for the space") << prepare << QByteArray("pin=a%20b%2Bc") << 200;
        // %69 is "i" and %61 is "a", so this reads pin=a b+c. Names are decoded like values, and
        // hex digits may be lower case.
        QTest::newRow("pin, escaped name and value") << prepare << QByteArray("p%69n=%61+b%2bc") << 200;
        QTest::newRow("pin, a literal plus is a space") << prepare << QByteArray("pin=a+b+c") << 401;
        QTest::newRow("pin, %2B is no space") << prepare << QByteArray("pin=a%2Bb%2Bc") << 401;
        QTest::newRow("pin, escape cut off") << prepare << QByteArray("pin=a+b%2Bc%2") << 400;
        // %FF is a well-formed escape, but the byte it stands for cannot occur in UTF-8.
        QTest::newRow("pin, not UTF-8") << prepare << QByteArray("pin=a+b%2Bc%FF") << 400;
        QTest::newRow("fileId, plus for the space") << upload << session + "fileId=my+file%2B1" << 200;
        QTest::newRow("fileId, %20 for the space") << upload << session + "fileId=my%20file%2B1" << 200;
        // Well-formed, so it reaches the route, where "my file 1" is not the offered id "my
        // file+1". That gives 403, while the malformed rows give 400.
        QTest::newRow("fileId, a literal plus is a space") << upload << session + "fileId=my+file+1" << 403;
        QTest::newRow("fileId, escape not hex") << upload << session + "fileId=my+file%zz1" << 400;
        QTest::newRow("token, malformed")
            << upload << QByteArray("sessionId={session}&fileId=my+file%2B1&token=%") << 400;
        QTest::newRow("sessionId") << cancel << QByteArray("sessionId={session}") << 200;
        QTest::newRow("sessionId, escaped") << cancel << QByteArray("%73essionId={session}") << 200;
        QTest::newRow("sessionId, malformed elsewhere")
            << cancel << QByteArray("sessionId={session}&x=%") << 400;
    }
    // Each row first makes a valid offer and then sends the request under test. The PIN is set for
    // all rows, yet the upload and cancel rows succeed without sending it: the token or the
    // session id is enough there.
    void queryValuesAreReadAsFormsWriteThem() {
        QFETCH(QByteArray, route);
        QFETCH(QByteArray, query);
        QFETCH(int, status);
        makeServer(u"a b+c"_qs);
        const QString item = u"my file+1"_qs;
        const auto offer = accepted(prepare({fileEntry(item, u"a.bin"_qs, 3)}, "?pin=a%20b%2Bc"));
        QVERIFY(offer);
        query.replace("{session}", offer->sessionId().toUtf8())
            .replace("{token}", offer->files().find(item)->toUtf8());
        // The body fits the route: a second offer, the 3 bytes announced for the item, or nothing.
        // The status can then depend only on the query.
        const QByteArray body = route == "prepare-upload" ? prepareBody({fileEntry(u"g"_qs, u"b.bin"_qs, 3)})
                                : route == "upload"       ? bytes(3)
                                                          : QByteArray();
        QCOMPARE(call("POST", "/api/localsend/v2/" + route + '?' + query, body)->status(), status);
    }

    // Five wrong PINs lock the address, so the sixth request is refused although its PIN is right.
    // When the clock reads 1000 ms the same PIN is accepted again.
    void guessingThePinLocksTheAddressOut() {
        makeServer(u"4821"_qs);
        FakeClock clock;
        // Installed before the first guess, so that the lock is measured by this clock alone and
        // the test need not wait in real time.
        m_server->setPinClock(clock.clock());
        for (int i = 0; i < 5; ++i)
            QCOMPARE(prepare({}, "?pin=0000")->status(), 401);
        QCOMPARE(prepare({}, "?pin=4821")->status(), 401);
        clock.set(std::chrono::milliseconds(1000));
        QCOMPARE(prepare({}, "?pin=4821")->status(), 200);
    }

    // Enum values travel as int, which a Qt Test column takes without registering a type.
    void decisionOutcomes_data() {
        QTest::addColumn<int>("decide");
        QTest::addColumn<int>("status");
        QTest::newRow("refused") << int(Decide::refuse) << 403;
        QTest::newRow("timed out") << int(Decide::hold) << 403;
        QTest::newRow("failed") << int(Decide::fail) << 500;
    }
    // Refusal and timeout look alike from outside: 403 and one rejected snapshot with an id of 32
    // characters but no items. A decision that fails gives 500 and reports no session at all.
    void decisionOutcomes() {
        QFETCH(int, decide);
        QFETCH(int, status);
        m_decide = Decide(decide);
        // Only the held row gets this far in time; nobody answers it, so the 200 ms run out.
        m_server->setDecisionTimeout(std::chrono::milliseconds(200));
        QCOMPARE(prepare({fileEntry(u"f"_qs, u"a.bin"_qs, 3)})->status(), status);
        if (status == 403) {
            QCOMPARE(m_snapshots.size(), 1);
            QCOMPARE(lastSnapshot().status(), TransferStatus::rejected);
            QCOMPARE(lastSnapshot().sessionId().size(), 32);
            QVERIFY(lastSnapshot().progressByFile().isEmpty());
        } else {
            QVERIFY(m_snapshots.isEmpty());
        }
    }

    void answeredOfferIsNotKept() {
        // Otherwise a peer that offers large lists and is refused piles them up for the whole decision time.
        m_decide = Decide::refuse;
        QCOMPARE(prepare({fileEntry(u"f"_qs, u"a.bin"_qs, 3)})->status(), 403);
        // Clears the test's own copies of what was reported, so that none of them can be what
        // still shares the name.
        m_snapshots.clear();
        // QString data is shared by reference count, and isDetached() turns true once
        // m_offeredName is the only holder left. The check is retried because the server may let
        // go of the offer a little after it has answered.
        QTRY_VERIFY(m_offeredName.isDetached());
    }

    void openSessionsAreCapped_data() {
        QTest::addColumn<bool>("decided");
        QTest::newRow("sessions still receiving") << true;
        QTest::newRow("offers waiting for the answer") << false;
    }
    // Fills the server to its total limit and expects 503 for one more offer, whether the places
    // are taken by accepted sessions or by offers still waiting.
    void openSessionsAreCapped() {
        QFETCH(bool, decided);
        m_decide = decided ? Decide::accept : Decide::hold;
        // Every test connection comes from one address; here it may take every place.
        m_server->setSessionLimits({.perAddress = LanTransferServer::maxTransferringSessions});
        const QList<Json> offer{fileEntry(u"f"_qs, u"a.bin"_qs, 3)};
        // A connection each, so that offers waiting for their answer are open side by side.
        std::vector<std::unique_ptr<HttpClient>> clients;
        QList<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < LanTransferServer::maxTransferringSessions; ++i) {
            clients.push_back(
                std::make_unique<HttpClient>(u"127.0.0.1"_qs, m_server->port(), clientOptions()));
            outcomes << start(*clients.back(),
                              request("POST", "/api/localsend/v2/prepare-upload", prepareBody(offer)));
            // Held offers are not waited for here, since they get no answer yet; the check after
            // the loop waits until all of them have reached the decision.
            if (decided)
                QTRY_COMPARE(outcomes.last()->status(), 200);
        }
        QTRY_COMPARE(m_held.size(), decided ? 0 : LanTransferServer::maxTransferringSessions);
        QCOMPARE(prepare(offer)->status(), 503);
        // Ending one frees its place.
        if (decided) {
            // The first snapshot belongs to the first accepted offer, since each offer is answered
            // before the next one is sent.
            m_server->cancelSession(m_snapshots.first().sessionId());
        } else {
            Q_EMIT m_held.first()->answered(false);
            // Waiting for the 403 makes sure that the server has dealt with the answer before the
            // next offer claims the freed place.
            QTRY_COMPARE(outcomes.first()->status(), 403);
        }
        m_decide = Decide::accept;
        QCOMPARE(prepare(offer)->status(), 200);
    }

    void oneAddressHoldsFewSessions_data() {
        QTest::addColumn<bool>("decided");
        QTest::newRow("sessions still receiving") << true;
        QTest::newRow("offers waiting for the answer") << false;
    }
    // The same pattern as openSessionsAreCapped(), with the default limit for one address, and
    // with a check that the refused offer never reached the decision.
    void oneAddressHoldsFewSessions() {
        QFETCH(bool, decided);
        m_decide = decided ? Decide::accept : Decide::hold;
        const QList<Json> offer{fileEntry(u"f"_qs, u"a.bin"_qs, 3)};
        std::vector<std::unique_ptr<HttpClient>> clients;
        QList<std::shared_ptr<Outcome>> outcomes;
        for (int i = 0; i < LanTransferServer::maxSessionsPerAddress; ++i) {
            clients.push_back(
                std::make_unique<HttpClient>(u"127.0.0.1"_qs, m_server->port(), clientOptions()));
            outcomes << start(*clients.back(),
                              request("POST", "/api/localsend/v2/prepare-upload", prepareBody(offer)));
            // Waits until each offer has been asked about before sending the next, in both rows.
            // The count is then exact when the extra offer comes.
            QTRY_COMPARE(m_decisions, i + 1);
        }
        // Refused before anyone is asked.
        QCOMPARE(prepare(offer)->status(), 503);
        QCOMPARE(m_decisions, LanTransferServer::maxSessionsPerAddress);
        if (decided) {
            QTRY_COMPARE(outcomes.last()->status(), 200);
            m_server->cancelSession(m_snapshots.first().sessionId());
        } else {
            Q_EMIT m_held.first()->answered(false);
            QTRY_COMPARE(outcomes.first()->status(), 403);
        }
        m_decide = Decide::accept;
        QCOMPARE(prepare(offer)->status(), 200);
    }

    void idleSessionsEnd() {
        // Long enough for the busy session's upload to begin before its clock runs out, even when slow.
        m_server->setSessionLimits({.idleTimeout = std::chrono::milliseconds(1000)});
        const auto idle = accepted(prepare({fileEntry(u"f"_qs, u"a.bin"_qs, 3)}));
        const auto busy = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, 100'000)}));
        QVERIFY(idle && busy);
        // Sends 30000 bytes and then nothing more, so the session stays open because of an upload
        // that is open, not because bytes keep arriving.
        auto peer = startPartialUpload(*busy);
        QTRY_COMPARE(statusOf(*idle), TransferStatus::cancelled);
        // An upload that runs keeps its session, however long it takes.
        QTest::qWait(1500);
        // 1500 ms is longer than the idle limit of 1000 ms, so without the running upload this
        // session would have ended by now.
        QCOMPARE(statusOf(*busy), TransferStatus::transferring);
        // Once it broke off, the clock runs again; the bytes stay for a later offer of the same item.
        peer.reset();
        QTRY_COMPARE(statusOf(*busy), TransferStatus::cancelled);
        // A session that ended for idleness is forgotten, so its token no longer opens an upload.
        QCOMPARE(upload(*busy, u"f"_qs, bytes(100'000))->status(), 403);
        QCOMPARE(partFiles().size(), 1);
        const auto again = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, 100'000)}));
        QVERIFY(again);
        QVERIFY(again->resumeOffsets().find(u"f"_qs));
    }

    void staleResumePartsAreSweptAtStart() {
        const QString folder = m_server->saveDir();
        // The files have to be placed while no server runs, because the sweep is part of starting
        // one.
        delete m_server;
        m_server = nullptr;
        const QDateTime now = QDateTime::currentDateTime();
        // Ages in days. The limit lies between 6 and 8, and the photo of 30 days shows that age
        // alone removes nothing: the name has to be that of a resume part.
        const QList<std::pair<QString, int>> files{{u".zelvan_resume_old.part"_qs, 8},
                                                   {u".zelvan_resume_recent.part"_qs, 6},
                                                   {u"old photo.jpg"_qs, 30}};
        for (const auto &[name, days] : files) {
            writePart(folder + u'/' + name, "bytes");
            QFile file(folder + u'/' + name);
            QVERIFY(file.open(QIODevice::ReadWrite));
            // Set after the writing, which would give the file the current time again. Opening it
            // as ReadWrite keeps the content.
            QVERIFY(file.setFileTime(now.addDays(-days), QFileDevice::FileModificationTime));
        }
        makeServer();
        QVERIFY(!QFile::exists(folder + u"/.zelvan_resume_old.part"_qs));
        QVERIFY(QFile::exists(folder + u"/.zelvan_resume_recent.part"_qs));
        QVERIFY(QFile::exists(folder + u"/old photo.jpg"_qs));
    }

    // A part as long as the whole file leaves nothing to send. The server offers no offset for it
    // and refuses offset 1000, which equals the size, with 409; the item stays pending instead of
    // failing.
    void offsetOfACompletePartIsRefused() {
        const QByteArray content = bytes(1000);
        const Json item = fileEntry(u"f"_qs, u"whole.bin"_qs, content.size(), content);
        const TransferFileMeta meta(
            {.id = u"f"_qs, .fileName = u"whole.bin"_qs, .size = 1000, .sha256 = Sha256::hexOf(content)});
        // The path is made with an empty device, yet the server finds the part for the real
        // sender: an item with a hash has its part named independently of the device.
        writePart(LanTransferServer::resumePartPath(m_server->saveDir(), PeerDevice({}), meta), content);
        const auto session = accepted(prepare({item}));
        QVERIFY(session);
        QVERIFY(!session->resumeOffsets().find(u"f"_qs));
        QCOMPARE(upload(*session, u"f"_qs, {}, "1000")->status(), 409);
        QCOMPARE(stateOf(u"f"_qs), FileTransferState::pending);
        // Hidden files are not listed here, so this says that no finished file has appeared.
        QCOMPARE(QDir(m_server->saveDir()).entryList(QDir::Files), QStringList());
    }

    void upperCaseHashIsAccepted_data() {
        QTest::addColumn<qint64>("held");
        QTest::newRow("fresh") << qint64(0);
        QTest::newRow("resumed") << qint64(400);
    }
    // The offer announces the hash in upper case while the part was named from the lower-case one.
    // With 400 bytes held the server must find that part, offer 400, accept the other 600 and
    // still match the hash.
    void upperCaseHashIsAccepted() {
        QFETCH(qint64, held);
        const QByteArray content = bytes(1000);
        Json item = fileEntry(u"f"_qs, u"upper.bin"_qs, content.size(), content);
        item["sha256"] = Sha256::hexOf(content).toUpper();
        if (held > 0) {
            const TransferFileMeta meta(
                {.id = u"f"_qs, .fileName = u"upper.bin"_qs, .size = 1000, .sha256 = Sha256::hexOf(content)});
            writePart(LanTransferServer::resumePartPath(m_server->saveDir(), PeerDevice({}), meta),
                      content.left(held));
        }
        const auto session = accepted(prepare({item}));
        QVERIFY(session);
        QCOMPARE(offsetOf(*session), held);
        // For the fresh row this sends the whole content with an explicit offset of "0".
        QCOMPARE(upload(*session, u"f"_qs, content.mid(held), QByteArray::number(held))->status(), 200);
        QCOMPARE(test_files::read(m_server->saveDir() + u"/upper.bin"_qs), content);
        QVERIFY(partFiles().isEmpty());
    }

    void offersThatNeedNoUpload() {
        // Text only: completed at once, nothing stored, no token.
        QCOMPARE(prepare({textEntry(u"t1"_qs, u"hello"_qs), textEntry(u"t2"_qs, u"你好"_qs)})->status(), 204);
        QCOMPARE(lastSnapshot().status(), TransferStatus::completed);
        // Counted in UTF-8 bytes: two characters of three bytes each.
        QCOMPARE(lastSnapshot().progressByFile().find(u"t2"_qs)->transferredBytes(), 6);
        // A session that needed no upload is not kept, so there is nothing left to cancel. This
        // differs from a session finished by uploads, which can still be cancelled.
        QCOMPARE(call("POST", "/api/localsend/v2/cancel?sessionId=" + lastSnapshot().sessionId().toUtf8())
                     ->status(),
                 404);

        // An empty offer is a session that waits.
        const auto empty = accepted(prepare({}));
        QVERIFY(empty);
        QVERIFY(empty->files().isEmpty());
        QCOMPARE(lastSnapshot().status(), TransferStatus::transferring);

        // A text beside a file: two tokens, the text already completed.
        const auto mixed =
            accepted(prepare({textEntry(u"t"_qs, u"hi"_qs), fileEntry(u"f"_qs, u"a.bin"_qs, 0)}));
        QVERIFY(mixed);
        QCOMPARE(mixed->files().size(), 2);
        QCOMPARE(stateOf(u"t"_qs), FileTransferState::completed);
        QCOMPARE(stateOf(u"f"_qs), FileTransferState::pending);
        // An empty file takes an empty body and offset 0 only.
        QCOMPARE(upload(*mixed, u"f"_qs, {}, "1")->status(), 409);
        QCOMPARE(upload(*mixed, u"f"_qs, {}, "0")->status(), 200);
        QCOMPARE(test_files::read(m_server->saveDir() + u"/a.bin"_qs), QByteArray(""));
        // The text was completed with the offer, so the file was the last item open.
        QCOMPARE(lastSnapshot().status(), TransferStatus::completed);
    }

    // One bad name refuses the offer as a whole. The sender is still reported as seen, but nobody
    // is asked and no session is shown.
    void unsafeNameRefusesTheOffer() {
        QCOMPARE(prepare({fileEntry(u"f"_qs, u"../evil"_qs, 3)})->status(), 400);
        QCOMPARE(m_seen.size(), 1);
        QVERIFY(m_snapshots.isEmpty());
    }

    // The folder in the offered name is kept below the save folder and created when needed.
    void uploadStoresWhatWasAnnounced() {
        const QByteArray content = bytes(300'000);
        const auto session =
            accepted(prepare({fileEntry(u"f"_qs, u"docs/report.pdf"_qs, content.size(), content)}));
        QVERIFY(session);
        QCOMPARE(upload(*session, u"f"_qs, content)->status(), 200);
        const QString saved = m_server->saveDir() + u"/docs/report.pdf"_qs;
        QCOMPARE(test_files::read(saved), content);
        QCOMPARE(stateOf(u"f"_qs), FileTransferState::completed);
        QCOMPARE(*lastSnapshot().progressByFile().find(u"f"_qs)->savedPath(), saved);
        QCOMPARE(lastSnapshot().status(), TransferStatus::completed);
        QVERIFY(partFiles().isEmpty());
        // A wrong token or an item the session does not hold.
        QCOMPARE(call("POST", "/api/localsend/v2/upload?sessionId=" + session->sessionId().toUtf8() +
                                  "&fileId=f&token=wrong")
                     ->status(),
                 403);
        // A late cancel turns the finished session cancelled and leaves the stored file alone.
        QCOMPARE(
            call("POST", "/api/localsend/v2/cancel?sessionId=" + session->sessionId().toUtf8())->status(),
            200);
        // Only the status changes: unlike a cancel during an upload, this one comes after the file
        // has its final name.
        QCOMPARE(lastSnapshot().status(), TransferStatus::cancelled);
        QCOMPARE(test_files::read(saved), content);
    }

    void anItemIsSeenTransferringBeforeItCompletes() {
        // Even a body that arrives whole in one read shows its first chunk before the completion.
        const QByteArray content = bytes(16 * 1024);
        const auto session =
            accepted(prepare({fileEntry(u"f"_qs, u"small.bin"_qs, content.size(), content)}));
        QVERIFY(session);
        QCOMPARE(upload(*session, u"f"_qs, content)->status(), 200);
        QList<FileTransferState> states;
        // Runs of equal states are folded into one, because the number of progress snapshots
        // depends on how the bytes arrive. What remains is the order of the states.
        for (const TransferSession &snapshot : m_snapshots) {
            const FileTransferState state = snapshot.progressByFile().find(u"f"_qs)->state();
            if (states.isEmpty() || states.last() != state)
                states << state;
        }
        QCOMPARE(states,
                 (QList<FileTransferState>{FileTransferState::pending, FileTransferState::transferring,
                                           FileTransferState::completed}));
    }

    // The announced hash is that of the 'b' pattern while the 'a' pattern is sent. The sizes
    // agree, so only the hash can fail.
    void hashMismatchLeavesNoPart() {
        const QByteArray content = bytes(5000);
        const auto session =
            accepted(prepare({fileEntry(u"f"_qs, u"x.bin"_qs, content.size(), bytes(5000, 'b'))}));
        QCOMPARE(upload(*session, u"f"_qs, content)->status(), 422);
        QCOMPARE(stateOf(u"f"_qs), FileTransferState::failed);
        QCOMPARE(lastSnapshot().progressByFile().find(u"f"_qs)->errorKind(), FailureKind::integrity);
        QVERIFY(partFiles().isEmpty());
        QVERIFY(!QFile::exists(m_server->saveDir() + u"/x.bin"_qs));
        // The failed item does not end the session, which leaves the sender free to send it again.
        QCOMPARE(lastSnapshot().status(), TransferStatus::transferring);
    }

    // Ten bytes too many fail the item, and the 1000 that fitted are not kept for a resume either.
    void bodyBeyondTheSizeIsCutOff() {
        const auto session = accepted(prepare({fileEntry(u"f"_qs, u"x.bin"_qs, 1000)}));
        QCOMPARE(upload(*session, u"f"_qs, bytes(1010))->status(), 500);
        QCOMPARE(stateOf(u"f"_qs), FileTransferState::failed);
        QVERIFY(partFiles().isEmpty());
    }

    void resumeRoundTrip() {
        const QByteArray content = bytes(1000);
        const Json item = fileEntry(u"f"_qs, u"resume.bin"_qs, content.size(), content);
        auto first = accepted(prepare({item}));
        // A body that ends 600 bytes early keeps its part for a later resume.
        RawHttpConnection peer(m_server->port(), true);
        // "190" is hexadecimal for 400, and the closing zero chunk ends the body properly. The
        // body is well formed and only shorter than announced, unlike the garbled one in
        // brokenOffBodyFailsTheItem().
        peer.write("POST " + uploadTarget(*first, u"f"_qs) +
                   " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n190\r\n" + content.left(400) +
                   "\r\n0\r\n\r\n");
        QTRY_VERIFY(peer.received().startsWith("HTTP/1.1 500"));
        QCOMPARE(partFiles().size(), 1);
        QCOMPARE(lastSnapshot().progressByFile().find(u"f"_qs)->transferredBytes(), 400);

        const auto second = accepted(prepare({item}));
        QVERIFY(second);
        QCOMPARE(*second->resumeOffsets().find(u"f"_qs), 400);
        QCOMPARE(lastSnapshot().progressByFile().find(u"f"_qs)->transferredBytes(), 400);
        // Only the offered offset of 400 will do: less than is held, the full size, a negative
        // number and a number past the end are all refused, and the item stays open after each.
        for (const QByteArray &wrong :
             {QByteArray("300"), QByteArray("1000"), QByteArray("-1"), QByteArray("1001")})
            QCOMPARE(upload(*second, u"f"_qs, content.mid(400), wrong)->status(), 409);
        // 0x190 is 400. The header value may be hexadecimal and have spaces around it.
        QCOMPARE(upload(*second, u"f"_qs, content.mid(400), " 0x190 ")->status(), 200);
        QCOMPARE(test_files::read(m_server->saveDir() + u"/resume.bin"_qs), content);
        QVERIFY(partFiles().isEmpty());
    }

    void resumedHashIsTakenOverTheWholeFile() {
        const QByteArray content = bytes(1000);
        // Announces the hash of the 'c' pattern, while the part and the bytes sent later both
        // follow the 'a' pattern. The joined file has the right size and the wrong hash.
        const Json item = fileEntry(u"f"_qs, u"r.bin"_qs, content.size(), bytes(1000, 'c'));
        // A part left behind by an earlier run, found again through the announced hash.
        const TransferFileMeta meta({.id = u"f"_qs,
                                     .fileName = u"r.bin"_qs,
                                     .size = 1000,
                                     .sha256 = Sha256::hexOf(bytes(1000, 'c')).toUpper()});
        QDir().mkpath(m_server->saveDir());
        QFile part(LanTransferServer::resumePartPath(m_server->saveDir(), PeerDevice({}), meta));
        QVERIFY(part.open(QIODevice::WriteOnly));
        part.write(content.left(400));
        // Closed before the offer, so that all 400 bytes are on disk when the server measures the
        // part.
        part.close();
        const auto session = accepted(prepare({item}));
        // The 422 also shows that the part was found: without 400 held bytes an offset of 400
        // would be refused with 409. Its path was made from the upper-case hash, the offer carries
        // the lower-case one.
        QCOMPARE(upload(*session, u"f"_qs, content.mid(400), "400")->status(), 422);
        QVERIFY(partFiles().isEmpty());
    }

    // Cancelling while bytes come in answers the open upload with 499 and removes its part, unlike
    // a dropped connection, which keeps the part for a resume.
    void cancelMidUpload() {
        const auto session = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, 100'000)}));
        const auto peer = startPartialUpload(*session);
        QTRY_COMPARE(stateOf(u"f"_qs), FileTransferState::transferring);
        QCOMPARE(
            call("POST", "/api/localsend/v2/cancel?sessionId=" + session->sessionId().toUtf8())->status(),
            200);
        // What these bytes hold does not matter, as the session is already cancelled; they only
        // give the server something more to read.
        peer->write(bytes(10'000));
        QTRY_VERIFY(peer->received().startsWith("HTTP/1.1 499"));
        QTRY_VERIFY(partFiles().isEmpty());
        QCOMPARE(stateOf(u"f"_qs), FileTransferState::cancelled);
        QCOMPARE(*lastSnapshot().progressByFile().find(u"f"_qs)->errorMessage(), u"cancelled"_qs);
        QCOMPARE(lastSnapshot().progressByFile().find(u"f"_qs)->errorKind(), FailureKind::cancelled);
        QCOMPARE(lastSnapshot().status(), TransferStatus::cancelled);
    }

    // The folder changes after 30000 bytes have arrived, and the finished file must still appear
    // in the first one. Had the upload looked the folder up again at the end, the file would land
    // in the other.
    void saveFolderIsFixedPerUpload() {
        const QString firstFolder = m_server->saveDir();
        const auto session = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, 100'000)}));
        const auto peer = startPartialUpload(*session);
        QTRY_COMPARE(stateOf(u"f"_qs), FileTransferState::transferring);
        m_server->updateConfig({.saveDir = m_save->filePath(u"elsewhere"_qs)});
        peer->write(bytes(100'000).mid(30'000));
        QTRY_VERIFY(peer->received().startsWith("HTTP/1.1 200"));
        QCOMPARE(test_files::read(firstFolder + u"/big.bin"_qs), bytes(100'000));
        QVERIFY(!QFileInfo::exists(m_save->filePath(u"elsewhere/big.bin"_qs)));
    }

    void cancelledSessionNeverCompletes() {
        const auto session = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, 100'000)}));
        // The I/O thread is held so that the cancel lands while the last bytes are still being stored.
        std::atomic<bool> release = false;
        // The lane is busy with this job until the flag is set, so nothing queued behind it can be
        // stored. The job holds a reference to a local variable: nothing between here and the
        // release may leave the test early, or the loop would go on reading a dead flag.
        WorkLane::files().post([&release] {
            while (!release)
                QThread::msleep(1);
        });
        const auto peer = startPartialUpload(*session);
        peer->write(bytes(100'000).mid(30'000));
        // Lets the body arrive in full while the storing is still blocked.
        QTest::qWait(200);
        m_server->cancelSession(session->sessionId());
        release = true;
        QTRY_VERIFY(peer->received().startsWith("HTTP/1.1 499"));
        QCOMPARE(lastSnapshot().status(), TransferStatus::cancelled);
        // The final status alone would miss a completion that was shown briefly and then
        // overwritten, so the whole history is checked.
        for (const TransferSession &snapshot : std::as_const(m_snapshots))
            QVERIFY(snapshot.status() != TransferStatus::completed);
        QVERIFY(!QFileInfo::exists(m_server->saveDir() + u"/big.bin"_qs));
        QTRY_VERIFY(partFiles().isEmpty());
    }

    void brokenOffBodyFailsTheItem_data() {
        QTest::addColumn<bool>("malformed");
        QTest::newRow("connection dropped") << false;
        QTest::newRow("malformed chunk") << true;
    }
    // Both rows first send one complete chunk of 7530 hexadecimal, that is 30000 bytes, so the
    // break comes after bytes that arrived intact.
    void brokenOffBodyFailsTheItem() {
        QFETCH(bool, malformed);
        const QByteArray content = bytes(100'000);
        const auto session = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, content.size())}));
        auto peer = std::make_unique<RawHttpConnection>(m_server->port(), true);
        peer->write("POST " + uploadTarget(*session, u"f"_qs) +
                    " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n7530\r\n" +
                    content.left(30'000) + "\r\n");
        QTRY_COMPARE(stateOf(u"f"_qs), FileTransferState::transferring);
        if (malformed) {
            peer->write("not a chunk size\r\n");
            QTRY_VERIFY(peer->received().startsWith("HTTP/1.1 400"));
        } else {
            peer.reset();
        }
        QTRY_COMPARE(stateOf(u"f"_qs), FileTransferState::failed);
        if (malformed) {
            // Bytes of a garbled body are not trusted: the next attempt starts from the beginning.
            QVERIFY(partFiles().isEmpty());
            QCOMPARE(upload(*session, u"f"_qs, content)->status(), 200);
        } else {
            // A dropped connection is an interruption: what arrived is kept and offered for resuming.
            QCOMPARE(lastSnapshot().progressByFile().find(u"f"_qs)->errorKind(), FailureKind::incomplete);
            // Taken from the snapshot, not assumed to be 30000, since a dropped connection may
            // leave fewer bytes stored than were sent.
            const qint64 held = lastSnapshot().progressByFile().find(u"f"_qs)->transferredBytes();
            QVERIFY(held > 0);
            QCOMPARE(partFiles().size(), 1);
            const auto again = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, content.size())}));
            QVERIFY(again);
            QCOMPARE(offsetOf(*again), held);
            QCOMPARE(upload(*again, u"f"_qs, content.mid(held), QByteArray::number(held))->status(), 200);
        }
        QCOMPARE(test_files::read(m_server->saveDir() + u"/big.bin"_qs), content);
        QVERIFY(partFiles().isEmpty());
    }

    void serverGoesAwayMidUpload() {
        const auto session = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, 100'000)}));
        const auto peer = startPartialUpload(*session);
        QTRY_COMPARE(stateOf(u"f"_qs), FileTransferState::transferring);
        // Read now, because partFiles() asks the server for its folder and there will be none.
        const QString folder = m_server->saveDir();
        delete m_server;
        m_server = nullptr;
        QTRY_VERIFY(peer->isClosed());
        QCOMPARE(QDir(folder).entryList({u".zelvan_resume_*.part"_qs}, QDir::Files | QDir::Hidden).size(), 1);
    }

    // The second upload uses the valid token of the same item and is refused only because the
    // first is still writing. The first must go on undisturbed and complete the session.
    void secondWriterOfOnePartIsRefused() {
        const auto session = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, 100'000)}));
        const auto peer = startPartialUpload(*session);
        QTRY_COMPARE(stateOf(u"f"_qs), FileTransferState::transferring);
        QCOMPARE(upload(*session, u"f"_qs, bytes(100'000))->status(), 409);
        peer->write(bytes(100'000).mid(30'000));
        QTRY_VERIFY(peer->received().startsWith("HTTP/1.1 200"));
        QCOMPARE(lastSnapshot().status(), TransferStatus::completed);
    }

    void itemsOfOneContentAreWrittenSideBySide() {
        // Equal content means one resume part file; the second item's writer takes a part file of its own.
        const QByteArray content = bytes(100'000);
        const auto session =
            accepted(prepare({fileEntry(u"a"_qs, u"one/same.bin"_qs, content.size(), content),
                              fileEntry(u"b"_qs, u"two/same.bin"_qs, content.size(), content),
                              fileEntry(u"c"_qs, u"three/same.bin"_qs, content.size(), content)}));
        // The three items carry the same hash and size but go to different folders, so the part
        // file is the only thing they could fight over.
        QVERIFY(session);
        RawHttpConnection first(m_server->port(), true);
        first.write("POST " + uploadTarget(*session, u"a"_qs) +
                    " HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" + content.left(30'000));
        QTRY_COMPARE(stateOf(u"a"_qs), FileTransferState::transferring);
        // A writer beside it that breaks off keeps nothing: its part file could never be offered again.
        {
            // The inner block ends the connection of the third item after 20000 of its 100000
            // bytes, while the first upload stays open.
            RawHttpConnection broken(m_server->port(), true);
            broken.write("POST " + uploadTarget(*session, u"c"_qs) +
                         " HTTP/1.1\r\nHost: x\r\nContent-Length: 100000\r\n\r\n" + content.left(20'000));
            QTRY_COMPARE(stateOf(u"c"_qs), FileTransferState::transferring);
        }
        QTRY_COMPARE(stateOf(u"c"_qs), FileTransferState::failed);
        QCOMPARE(upload(*session, u"b"_qs, content)->status(), 200);
        // The part that is left belongs to the first item: the second has become a finished file
        // and the third kept nothing.
        QCOMPARE(partFiles().size(), 1);
        first.write(content.mid(30'000));
        QTRY_VERIFY(first.received().startsWith("HTTP/1.1 200"));
        QCOMPARE(test_files::read(m_server->saveDir() + u"/one/same.bin"_qs), content);
        QCOMPARE(test_files::read(m_server->saveDir() + u"/two/same.bin"_qs), content);
        QVERIFY(partFiles().isEmpty());
    }

    void itemsOfOneNameGetUniqueNames() {
        // Sizes differ so that each item has a part file of its own.
        const auto session = accepted(
            prepare({fileEntry(u"a"_qs, u"a.txt"_qs, 200'000), fileEntry(u"b"_qs, u"a.txt"_qs, 200'001)}));
        HttpClient first(u"127.0.0.1"_qs, m_server->port(), clientOptions());
        HttpClient second(u"127.0.0.1"_qs, m_server->port(), clientOptions());
        // Each upload has its own client, so both can be under way at once. The seeds differ, so
        // that the stored files can be told apart.
        const auto one = start(first, request("POST", uploadTarget(*session, u"a"_qs), bytes(200'000, 'a')));
        const auto two = start(second, request("POST", uploadTarget(*session, u"b"_qs), bytes(200'001, 'b')));
        QTRY_VERIFY(one->done && two->done);
        QCOMPARE(one->status(), 200);
        QCOMPARE(two->status(), 200);
        // Compared as a set, because which upload gets the plain name and which gets "a (1).txt"
        // depends on the one that finishes first.
        const QSet<QByteArray> stored{test_files::read(m_server->saveDir() + u"/a.txt"_qs),
                                      test_files::read(m_server->saveDir() + u"/a (1).txt"_qs)};
        QCOMPARE(stored, (QSet<QByteArray>{bytes(200'000, 'a'), bytes(200'001, 'b')}));
        QCOMPARE(lastSnapshot().status(), TransferStatus::completed);
    }

    void presentedCertificateReachesTheDecision_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("claimsOwn");
        QTest::newRow("presented and claimed") << true << true;
        QTest::newRow("presented, another claimed") << true << false;
        QTest::newRow("none presented") << false << true;
    }
    // The claimed fingerprint comes from the body, the presented one from the TLS certificate. The
    // server passes both on without refusing a difference, so the decision can compare them.
    void presentedCertificateReachesTheDecision() {
        QFETCH(bool, present);
        QFETCH(bool, claimsOwn);
        const QString claimed = claimsOwn ? m_senderIdentity->fingerprint : QString(64, u'e');
        QCOMPARE(prepare({fileEntry(u"f"_qs, u"a.bin"_qs, 3)}, {}, present, claimed)->status(), 200);
        QCOMPARE(m_seen.last().fingerprint(), claimed);
        if (present)
            QCOMPARE(m_presented, std::optional<QString>(m_senderIdentity->fingerprint));
        else
            QCOMPARE(m_presented, std::nullopt);
        // This is the comparison a decision can make: the two agree only when a certificate was
        // presented and the sender claims the fingerprint of that certificate.
        QCOMPARE(m_presented == std::optional<QString>(claimed), present && claimsOwn);
    }

    // Stopping ends the connections and drops the sessions, but what was received stays on disk.
    // The same server object can be started again, and the old token then gets 403.
    void stopForgetsSessionsButKeepsParts() {
        const auto session = accepted(prepare({fileEntry(u"f"_qs, u"big.bin"_qs, 100'000)}));
        const auto peer = startPartialUpload(*session);
        QTRY_COMPARE(stateOf(u"f"_qs), FileTransferState::transferring);
        m_server->stop();
        QCOMPARE(m_server->port(), quint16(0));
        QTRY_VERIFY(peer->isClosed());
        QCOMPARE(partFiles().size(), 1);
        m_server->start();
        QCOMPARE(upload(*session, u"f"_qs, bytes(100'000))->status(), 403);
    }

    // A sender whose upload broke off offers the file again and resumes it; the session of the first
    // attempt ends, by its sender's cancel or by the person on this side, before or while the resume writes.
    // Whatever ends the first session, the resumed file arrives whole.
    void resumeOutlivesTheSessionItResumes_data() {
        QTest::addColumn<bool>("sameDevice");
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("whileWriting");
        // As int, for the same reason as in decisionOutcomes_data(); the test turns them back into
        // Cancel.
        const int byPeer = int(Cancel::byPeer), here = int(Cancel::here);
        QTest::newRow("same device, sender cancels, while writing") << true << true << byPeer << true;
        QTest::newRow("same device, cancelled here, while writing") << true << true << here << true;
        QTest::newRow("same device, cancelled here, before writing") << true << true << here << false;
        QTest::newRow("same device, no hash, cancelled here, while writing") << true << false << here << true;
        // Equal content from another device finds the same part file.
        QTest::newRow("another device, sender cancels, while writing") << false << true << byPeer << true;
        QTest::newRow("another device, cancelled here, while writing") << false << true << here << true;
        QTest::newRow("another device, sender cancels, before writing") << false << true << byPeer << false;
        QTest::newRow("another device, cancelled here, before writing") << false << true << here << false;
    }
    void resumeOutlivesTheSessionItResumes() {
        QFETCH(bool, sameDevice);
        QFETCH(bool, hashed);
        QFETCH(int, how);
        QFETCH(bool, whileWriting);
        const QByteArray content = bytes(100'000);
        // Without a hash the server cannot know equal content, so the row without one is limited
        // to the same device offering the same item again.
        const Json item = fileEntry(u"f"_qs, u"big.bin"_qs, content.size(), hashed ? content : QByteArray());
        const auto first = brokenOffSession(item, content, u"device-a"_qs);
        QVERIFY(first);
        const auto resumed =
            accepted(prepare({item}, {}, false, sameDevice ? u"device-a"_qs : u"device-b"_qs));
        QVERIFY(resumed);
        const qint64 held = offsetOf(*resumed);
        QVERIFY(held > 0);
        // Cancelling at this point hits a part that no upload is writing, although the second
        // session has already been promised its bytes.
        if (!whileWriting)
            cancel(*first, Cancel(how));
        // At most 33333 bytes are held, so another 20000 leave the upload unfinished and the
        // cancel below falls into the middle of it.
        const auto peer = startUpload(*resumed, content, held, 20'000);
        QTRY_COMPARE(itemStateOf(*resumed), FileTransferState::transferring);
        if (whileWriting)
            cancel(*first, Cancel(how));
        peer->write(content.mid(held + 20'000));
        // Waits for any status line and compares it afterwards. A wrong status then fails at once
        // with its text, 12 characters being just "HTTP/1.1 200", instead of running into the
        // timeout.
        QTRY_VERIFY(peer->received().startsWith("HTTP/1.1 "));
        QVERIFY2(peer->received().startsWith("HTTP/1.1 200"), peer->received().left(12).constData());
        QCOMPARE(test_files::read(m_server->saveDir() + u"/big.bin"_qs), content);
        QCOMPARE(statusOf(*resumed), TransferStatus::completed);
        QVERIFY(partFiles().isEmpty());
    }

    // A new offer from the device whose upload broke off, resuming it, ends the first attempt's session at
    // once, before the new session shows, and keeps its bytes; other offers leave it waiting.
    void aResumingOfferEndsTheSessionItResumes_data() {
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<bool>("hashed");
        QTest::addColumn<QString>("offered");
        QTest::addColumn<bool>("ends");
        QTest::newRow("same device, same file") << u"device-a"_qs << true << u"big.bin"_qs << true;
        QTest::newRow("same device, no hash") << u"device-a"_qs << false << u"big.bin"_qs << true;
        QTest::newRow("same device, another file") << u"device-a"_qs << false << u"other.bin"_qs << false;
        QTest::newRow("another device, same content") << u"device-b"_qs << true << u"big.bin"_qs << false;
    }
    void aResumingOfferEndsTheSessionItResumes() {
        QFETCH(QString, fingerprint);
        QFETCH(bool, hashed);
        QFETCH(QString, offered);
        QFETCH(bool, ends);
        const QByteArray content = bytes(100'000);
        const QByteArray hash = hashed ? content : QByteArray();
        const auto first = brokenOffSession(fileEntry(u"f"_qs, u"big.bin"_qs, content.size(), hash), content,
                                            u"device-a"_qs);
        QVERIFY(first);
        // Marks where the snapshots of the second offer begin, so that their number and order can
        // be checked exactly.
        const qsizetype before = m_snapshots.size();
        const auto second =
            accepted(prepare({fileEntry(u"f"_qs, offered, content.size(), hash)}, {}, false, fingerprint));
        QVERIFY(second);
        QCOMPARE(offsetOf(*second) > 0, offered == u"big.bin"_qs);
        if (!ends) {
            QCOMPARE(statusOf(*first), TransferStatus::transferring);
            return;
        }
        // Exactly two new snapshots: the first session as cancelled, then the new one. Anyone
        // following the snapshots never sees both as active.
        QCOMPARE(m_snapshots.size(), before + 2);
        QCOMPARE(m_snapshots.at(before).sessionId(), first->sessionId());
        QCOMPARE(m_snapshots.at(before).status(), TransferStatus::cancelled);
        QCOMPARE(m_snapshots.at(before + 1).sessionId(), second->sessionId());
        // Ended and forgotten, as an idle session is: its token opens nothing, its bytes stay.
        QCOMPARE(upload(*first, u"f"_qs, content)->status(), 403);
        QCOMPARE(call("POST", "/api/localsend/v2/cancel?sessionId=" + first->sessionId().toUtf8())->status(),
                 404);
        QCOMPARE(partFiles().size(), 1);
    }

    // A part file that an upload is writing belongs to that upload: a second session of the same item, from
    // the same device or another, is offered nothing to resume from it, and ending that second session,
    // before or while its own upload writes, leaves the first upload whole.
    void aRunningUploadKeepsItsPartWhenAnotherSessionEnds_data() {
        QTest::addColumn<QString>("fingerprint");
        QTest::addColumn<int>("how");
        QTest::addColumn<bool>("secondWrites");
        const int byPeer = int(Cancel::byPeer), here = int(Cancel::here);
        QTest::newRow("same device, sender cancels, while writing") << u"device-a"_qs << byPeer << true;
        QTest::newRow("same device, cancelled here, before writing") << u"device-a"_qs << here << false;
        QTest::newRow("another device, cancelled here, while writing") << u"device-b"_qs << here << true;
        QTest::newRow("another device, sender cancels, before writing") << u"device-b"_qs << byPeer << false;
    }
    // Two sessions share an item while the first is still writing. The second ends in one of two
    // ways, and the first then sends its remaining half and must complete with the right content.
    void aRunningUploadKeepsItsPartWhenAnotherSessionEnds() {
        QFETCH(QString, fingerprint);
        QFETCH(int, how);
        QFETCH(bool, secondWrites);
        // Beyond the writer's first batch, so that the part file holds bytes while it is written.
        const QByteArray content = bytes(3 << 20);
        const Json item = fileEntry(u"f"_qs, u"big.bin"_qs, content.size(), content);
        const auto first = accepted(prepare({item}, {}, false, u"device-a"_qs));
        QVERIFY(first);
        // 3 << 19 is 1572864, half of the 3145728 bytes of the content.
        const auto peer = startUpload(*first, content, 0, 3 << 19);
        QTRY_COMPARE(itemStateOf(*first), FileTransferState::transferring);
        // The state changes to transferring before anything needs to be on disk, so the size of
        // the file is awaited as well. The count is tested first because first() needs a list that
        // is not empty.
        QTRY_VERIFY(partFiles().size() == 1 &&
                    QFileInfo(m_server->saveDir() + u'/' + partFiles().first()).size() > 0);
        const auto second = accepted(prepare({item}, {}, false, fingerprint));
        QVERIFY(second);
        // The part file holds bytes, but its length is not settled while it is written.
        QCOMPARE(offsetOf(*second), 0);
        // A new offer from the same device ends a session that broke off, but not one whose upload
        // is still running.
        QCOMPARE(statusOf(*first), TransferStatus::transferring);
        std::unique_ptr<RawHttpConnection> secondPeer;
        if (secondWrites) {
            secondPeer = startUpload(*second, content, 0, 10'000);
            QTRY_COMPARE(itemStateOf(*second), FileTransferState::transferring);
        }
        cancel(*second, Cancel(how));
        if (secondPeer) {
            // More bytes after the cancel, so that the second upload has something to read and is
            // answered with 499.
            secondPeer->write(content.mid(10'000, 10'000));
            QTRY_VERIFY(secondPeer->received().startsWith("HTTP/1.1 499"));
        }
        peer->write(content.mid(3 << 19));
        QTRY_VERIFY(peer->received().startsWith("HTTP/1.1 "));
        QVERIFY2(peer->received().startsWith("HTTP/1.1 200"), peer->received().left(12).constData());
        QCOMPARE(test_files::read(m_server->saveDir() + u"/big.bin"_qs), content);
        QCOMPARE(statusOf(*first), TransferStatus::completed);
        // Retried, because the part of the cancelled upload may be removed a little after its
        // answer.
        QTRY_VERIFY(partFiles().isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so an event loop is there but no display is needed. The
// moc output is included below because the classes with Q_OBJECT are declared in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestLanTransferServer)
#include "test_lan_transfer_server.moc"
