/*
 * Sends files and texts with a real LanTransferClient to a FakePeer in the same process and checks
 * both what the receiver got and what the sender reports. A send goes through hashing, one prepare
 * request, then uploads in groups, and the tests stop, refuse or cancel it at each of these
 * stages. start() launches the send and returns an Outcome that collects its updates and its end,
 * either a session or an exception. Tests wait on ended() with a QTRY macro, which turns the event
 * loop that serves both sides.
 */
#include "tests/support/fake_peer.h"
#include "tests/support/task_outcome.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <QTest>

using namespace transfer;

// Makes the enum known to the meta-type system, through which addColumn and QFETCH pass it in
// failuresCarryTheirKind.
Q_DECLARE_METATYPE(transfer::FailureKind)

namespace {

constexpr qint64 MiB = 1024 * 1024;
const QByteArray kPrepare = "/api/localsend/v2/prepare-upload";
const QByteArray kUpload = "/api/localsend/v2/upload";
const QByteArray kCancel = "/api/localsend/v2/cancel";
// The space and the plus catch faulty query encoding: a plus sent unescaped may be read as a
// space, and the PIN would no longer match.
const QString kReceiverPin = u"a b+c"_qs;

// HTTPS is on by default here, so the fingerprint must be that of the receiver's certificate
// unless a test wants the mismatch.
PeerDevice device(const QString &fingerprint, quint16 port, bool https = true) {
    return PeerDevice({.fingerprint = fingerprint,
                       .alias = u"receiver"_qs,
                       .version = u"2.1"_qs,
                       .deviceModel = u"linux"_qs,
                       .ip = u"127.0.0.1"_qs,
                       .port = port,
                       .https = https});
}

// Claims the fingerprint of the peer_b certificate, the one m_client presents, so the description
// and the TLS identity agree.
PeerDevice self() {
    return PeerDevice({.fingerprint = FakePeer::fingerprintOf(u"peer_b"_qs),
                       .alias = u"sender"_qs,
                       .version = u"2.1"_qs,
                       .deviceModel = u"linux"_qs,
                       .ip = u"127.0.0.1"_qs,
                       .port = 53317});
}

// Accepts every offered item, with the given resume offsets.
FakePeer::Answer acceptAll(const QHash<QString, qint64> &offsets = {}, const QStringList &leaveOut = {}) {
    // Both arguments are captured by value, because the handler runs long after the call that
    // built it. An item named in leaveOut gets no token, which is how the receiver turns down a
    // single file.
    return [offsets, leaveOut](HttpExchange *exchange, const FakePeer::Seen &seen) {
        const Json request = *parseJson(seen.body);
        OrderedMap<QString> tokens;
        for (const auto &[id, file] : request.at("files").items())
            if (!leaveOut.contains(QString::fromStdString(id)))
                tokens.insert(QString::fromStdString(id), u"token-"_qs + QString::fromStdString(id));
        OrderedMap<qint64> resume;
        // Offsets are passed on unchecked, so a test can offer a negative one or one as large as
        // the file.
        for (auto it = offsets.begin(); it != offsets.end(); ++it)
            resume.insert(it.key(), it.value());
        exchange->respond(
            HttpResponse::json(HttpStatus::ok, encodePrepareUploadResponse(u"session-1"_qs, tokens, resume)));
    };
}

// Gathers what one send produces. It must live until the send ends, because the update callback
// writes into it through a plain pointer. result() and error() both stay empty while the send
// runs; afterwards one of them is set.
struct Outcome {
    std::shared_ptr<TaskOutcome<TransferSession>> task;
    QList<TransferSession> updates;
    const std::optional<TransferSession> &result() const { return task->value; }
    std::exception_ptr error() const { return task->error; }
};

} // namespace

class TestLanTransferClient : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Carries a certificate of its own, so that a receiver can tell who is calling.
    LanTransferClient m_client{
        ClientCertificate{tls_fixtures::certificate(u"peer_b"_qs), tls_fixtures::key(u"peer_b"_qs)}};

    // A file of `size` bytes: a counting pattern when small, a sparse file of zeros when large.
    TransferFileMeta file(const QString &id, qint64 size) {
        // The id is also the file name in a directory shared by the tests. Opening for writing
        // truncates, so an id used again, such as f, does not keep old content.
        const QString path = m_dir.filePath(id);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture");
        if (size <= MiB) {
            QByteArray bytes(size, Qt::Uninitialized);
            // The pattern repeats after 251 bytes, which is no power of two, so a shifted body
            // shows: byte 1000 is 247, while byte 0 is 0.
            for (qint64 i = 0; i < size; ++i)
                bytes[i] = char(i % 251);
            out.write(bytes);
        } else {
            // Growing an empty file leaves it reading as zeros without writing them, which keeps
            // the large fixtures cheap.
            out.resize(size);
        }
        return TransferFileMeta({.id = id, .fileName = id + u".bin"_qs, .size = size, .localPath = path});
    }

    static TransferFileMeta text(const QString &id, const QString &content) {
        // A text has no local path: its content travels as the preview in the prepare request. The
        // size counts UTF-8 bytes, not characters.
        return TransferFileMeta({.id = id,
                                 .fileName = id + u".txt"_qs,
                                 .size = content.toUtf8().size(),
                                 .fileType = u"text/plain"_qs,
                                 .preview = content});
    }

    // Starts a send whose result lands in the returned outcome.
    std::shared_ptr<Outcome> start(const PeerDevice &target, QList<TransferFileMeta> files,
                                   std::shared_ptr<CancelToken> token = std::make_shared<CancelToken>(),
                                   std::optional<QString> pin = std::nullopt) {
        return startWith(m_client, target, std::move(files), std::move(token), std::move(pin));
    }

    static std::shared_ptr<Outcome>
    startWith(const LanTransferClient &client, const PeerDevice &target, QList<TransferFileMeta> files,
              std::shared_ptr<CancelToken> token = std::make_shared<CancelToken>(),
              std::optional<QString> pin = std::nullopt) {
        // The callback keeps a plain pointer to this object. A shared pointer would form a cycle:
        // the outcome owns the task, and the task's frame holds the callback. The object exists
        // before the send starts, since a task runs up to its first suspension before startTask
        // returns.
        auto outcome = std::make_shared<Outcome>();
        outcome->task = startTask(client.sendFiles(
            {.cancelToken = token,
             .files = std::move(files),
             .onUpdate = [outcome = outcome.get()](const TransferSession &s) { outcome->updates << s; },
             .pin = pin,
             .self = self(),
             .target = target}));
        return outcome;
    }

    static bool ended(const std::shared_ptr<Outcome> &outcome) { return outcome->task->done; }

    static const FileTransferProgress &progress(const TransferSession &session, const QString &id) {
        // The lookup is dereferenced unchecked, so the id must belong to the session. The
        // reference points into the session and lasts no longer than it.
        return *session.progressByFile().find(id);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void uploadsGoInGroups_data() {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<QStringList>>("groups");
        const qint64 k = 1024;
        // The 10 MiB file closes the group of f0 and f1 early and goes by itself. Of the four
        // small files after it, three fill a group and f6 is left over.
        QTest::newRow("large file alone, small ones by three")
            << QList<qint64>{k, k, 10 * MiB, k, k, k, k}
            << QList<QStringList>{
                   {u"f0"_qs, u"f1"_qs}, {u"f2"_qs}, {u"f3"_qs, u"f4"_qs, u"f5"_qs}, {u"f6"_qs}};
        // f0 is one byte under the bound and counts as small, yet it has no company because the
        // large f1 follows it.
        QTest::newRow("8 MiB goes alone, one byte less does not")
            << QList<qint64>{8 * MiB - 1, 8 * MiB, k, k}
            << QList<QStringList>{{u"f0"_qs}, {u"f1"_qs}, {u"f2"_qs, u"f3"_qs}};
    }
    void uploadsGoInGroups() {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<QStringList>, groups);
        FakePeer peer;
        peer.answer("POST", kPrepare, acceptAll());
        // Guarded pointers, since an exchange may be destroyed before the test gets to answer it.
        QList<QPointer<HttpExchange>> held;
        QStringList heldIds;
        // Holds uploads without answering. The sender cannot go on to the next group until this
        // one is answered, so heldIds shows exactly what is in flight together.
        peer.answer("POST", kUpload, [&](HttpExchange *exchange, const FakePeer::Seen &seen) {
            held << exchange;
            heldIds << seen.queryValue(u"fileId"_qs);
        });
        QList<TransferFileMeta> files;
        for (int i = 0; i < sizes.size(); ++i)
            files << file(u"f"_qs + QString::number(i), sizes.at(i));

        const auto outcome = start(device(peer.fingerprint(), peer.port()), files);
        for (const QStringList &group : groups) {
            QTRY_COMPARE_WITH_TIMEOUT(heldIds.size(), group.size(), 20'000);
            // Uploads of one group run side by side and may arrive in a different order.
            heldIds.sort();
            QCOMPARE(heldIds, group);
            heldIds.clear();
            // The list is emptied before the answers go out, so uploads of the next group gather
            // in a fresh one.
            for (const auto &exchange : std::exchange(held, {}))
                if (exchange)
                    exchange->respond(HttpResponse::empty(HttpStatus::ok));
        }
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->result());
        QCOMPARE(outcome->result()->status(), TransferStatus::completed);
        QCOMPARE(outcome->result()->sessionId(), u"session-1"_qs);
        for (const TransferFileMeta &item : files) {
            QCOMPARE(progress(*outcome->result(), item.id()).state(), FileTransferState::completed);
            QCOMPARE(progress(*outcome->result(), item.id()).savedPath(), item.localPath());
        }
        // Takes the index back out of the id: f2 gives 2, the place of its size in the list.
        for (const FakePeer::Seen &upload : peer.all(kUpload))
            QCOMPARE(upload.body.size(), sizes.at(upload.queryValue(u"fileId"_qs).mid(1).toInt()));
    }

    void smallFilesCarryTheirHash() {
        FakePeer peer;
        // A refusal ends the send right after prepare, whose body is what this test reads.
        peer.answer("POST", kPrepare, 403);
        // The send owes nothing to the client once started: this one goes while the hash still runs.
        auto client = std::make_unique<LanTransferClient>(
            ClientCertificate{tls_fixtures::certificate(u"peer_b"_qs), tls_fixtures::key(u"peer_b"_qs)});
        // The limit for hashing is 32 MiB inclusive: the file of that size carries a digest, the
        // one a byte larger does not, and neither does the text.
        const auto outcome =
            startWith(*client, device(peer.fingerprint(), peer.port()),
                      {file(u"at"_qs, 32 * MiB), file(u"over"_qs, 32 * MiB + 1), text(u"t"_qs, u"hi"_qs)});
        client.reset();
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->result());
        QCOMPARE(outcome->result()->status(), TransferStatus::rejected);
        // A refused send reports once, with its final session.
        QCOMPARE(outcome->updates.size(), 1);
        const Json files = parseJson(peer.all(kPrepare).constFirst().body)->at("files");
        // The fixture is sparse and reads as zeros, so the expected digest can be computed from a
        // zero-filled array of the same size.
        const QByteArray zeros =
            QCryptographicHash::hash(QByteArray(32 * MiB, '\0'), QCryptographicHash::Sha256).toHex();
        QCOMPARE(QByteArray::fromStdString(files.at("at").at("sha256").get<std::string>()), zeros);
        QVERIFY(!files.at("over").contains("sha256"));
        QVERIFY(!files.at("t").contains("sha256"));
        QCOMPARE(files.at("t").at("preview").get<std::string>(), std::string("hi"));
        QCOMPARE(peer.count(kUpload), 0);
    }

    // Hundreds of files are hashed in batches: each digest must still land on its own file.
    void manyFilesEachCarryTheirOwnHash() {
        FakePeer peer;
        peer.answer("POST", kPrepare, 403);
        QList<TransferFileMeta> files;
        // Each size from 1 to 300 gives a different content and so a different digest; two digests
        // swapped between files would show.
        for (int size = 1; size <= 300; ++size)
            files << file(u"many"_qs + QString::number(size), size);
        const auto outcome = start(device(peer.fingerprint(), peer.port()), files);
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->result());
        QCOMPARE(outcome->result()->status(), TransferStatus::rejected);
        const Json offered = parseJson(peer.all(kPrepare).constFirst().body)->at("files");
        for (const TransferFileMeta &item : files) {
            QFile content(*item.localPath());
            QVERIFY(content.open(QIODevice::ReadOnly));
            const QByteArray expected =
                QCryptographicHash::hash(content.readAll(), QCryptographicHash::Sha256).toHex();
            QCOMPARE(QByteArray::fromStdString(
                         offered.at(item.id().toStdString()).at("sha256").get<std::string>()),
                     expected);
        }
    }

    void resumeSendsTheRestWithTheOffsetHeader_data() {
        QTest::addColumn<qint64>("offered");
        QTest::addColumn<qint64>("offset");
        QTest::newRow("inside the file") << qint64(1000) << qint64(1000);
        QTest::newRow("zero") << qint64(0) << qint64(0);
        // An offset below zero falls back to sending the file from the start.
        QTest::newRow("negative") << qint64(-3) << qint64(0);
        // An offset of 5000 in a file of 5000 bytes leaves nothing to send, so it is ignored too
        // and the whole file goes out.
        QTest::newRow("the whole size") << qint64(5000) << qint64(0);
    }
    void resumeSendsTheRestWithTheOffsetHeader() {
        QFETCH(qint64, offered);
        QFETCH(qint64, offset);
        FakePeer peer;
        // The second file gets no token. It must end as skipped without keeping the session from
        // completing.
        peer.answer("POST", kPrepare, acceptAll({{u"f"_qs, offered}}, {u"left-out"_qs}));
        peer.answer("POST", kUpload, 200);
        const TransferFileMeta item = file(u"f"_qs, 5000);
        const auto outcome = start(device(peer.fingerprint(), peer.port()), {item, file(u"left-out"_qs, 10)});
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->result());
        QCOMPARE(outcome->result()->status(), TransferStatus::completed);
        QCOMPARE(progress(*outcome->result(), u"left-out"_qs).state(), FileTransferState::skipped);
        // The first update already counts the resumed part as transferred, so progress starts at
        // 1000 and not at 0 in the first row.
        QCOMPARE(progress(outcome->updates.constFirst(), u"f"_qs).transferredBytes(), offset);

        const FakePeer::Seen upload = peer.all(kUpload).constFirst();
        QCOMPARE(upload.queryValue(u"sessionId"_qs), u"session-1"_qs);
        QCOMPARE(upload.queryValue(u"token"_qs), u"token-f"_qs);
        // The header is left out when the upload starts at the beginning, instead of being sent as
        // zero.
        QCOMPARE(findHeader(upload.headers, "X-ZelVan-Offset"),
                 offset > 0 ? std::optional(QByteArray::number(offset)) : std::nullopt);
        // The length covers just the remaining bytes: 5000 less 1000 gives 4000.
        QCOMPARE(findHeader(upload.headers, "Content-Length"),
                 std::optional(QByteArray::number(5000 - offset)));
        QFile original(*item.localPath());
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(upload.body, original.readAll().mid(offset));
        // The receiver learns who is calling from the certificate this device presents.
        QCOMPARE(upload.clientCertificate, tls_fixtures::certificate(u"peer_b"_qs));
    }

    void wrongCertificateStopsBeforeAnyRequest_data() {
        QTest::addColumn<QString>("announced");
        QTest::newRow("another certificate") << FakePeer::fingerprintOf(u"peer_b"_qs);
        // Nothing to pin to: accepting whatever certificate comes would trust anyone on the path.
        QTest::newRow("no fingerprint") << u" "_qs;
    }
    void wrongCertificateStopsBeforeAnyRequest() {
        QFETCH(QString, announced);
        FakePeer peer(u"peer_a"_qs);
        // Would accept the send if asked, so only the certificate check can stop it.
        peer.answer("POST", kPrepare, acceptAll());
        const auto outcome = start(device(announced, peer.port()), {file(u"f"_qs, 10)});
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->error());
        QVERIFY_THROWS_EXCEPTION(TransferCertificateException, std::rethrow_exception(outcome->error()));
        try {
            std::rethrow_exception(outcome->error());
        } catch (const TransferCertificateException &error) {
            QVERIFY(error.message().startsWith(u"peer certificate fingerprint mismatch: "_qs));
        }
        // The connection is given up before an HTTP request is made, so neither the file names nor
        // a PIN reach the wrong peer.
        QVERIFY(peer.seen.isEmpty());
        // A send that ends in an exception reports no session through the callback.
        QVERIFY(outcome->updates.isEmpty());
    }

    void prepareAnswers_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expected"); // a TransferStatus, or -1 for an exception
        QTest::addColumn<QString>("error");
        // A missing or wrong PIN is an exception and not a session, so a caller can tell it from a
        // refusal and ask for the PIN again.
        QTest::newRow("401") << 401 << QByteArray() << -1
                             << u"TransferAuthException: PIN required or incorrect"_qs;
        QTest::newRow("403") << 403 << QByteArray() << int(TransferStatus::rejected) << QString();
        QTest::newRow("500") << 500 << QByteArray() << int(TransferStatus::failed) << u"HTTP 500"_qs;
        // The body parses as JSON but is an array, so this row tests the check of its shape.
        QTest::newRow("200 not an answer")
            << 200 << QByteArray("[]") << -1 << u"malformed prepare-upload response"_qs;
    }
    void prepareAnswers() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expected);
        QFETCH(QString, error);
        FakePeer peer;
        peer.answer("POST", kPrepare, status, body);
        const auto outcome = start(device(peer.fingerprint(), peer.port()), {file(u"f"_qs, 10)});
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        // In these rows no session comes back, so the text of the exception is checked, and the
        // callback must have stayed silent.
        if (expected < 0) {
            QVERIFY(outcome->error());
            try {
                std::rethrow_exception(outcome->error());
            } catch (const std::exception &failure) {
                QCOMPARE(QString::fromStdString(failure.what()), error);
            }
            QVERIFY(outcome->updates.isEmpty());
            return;
        }
        QVERIFY(outcome->result());
        QCOMPARE(int(outcome->result()->status()), expected);
        // A refusal has no error message, which value_or turns into the empty text expected by its
        // row.
        QCOMPARE(outcome->result()->errorMessage().value_or(QString()), error);
        QVERIFY(outcome->result()->finishedAt().has_value());
        QCOMPARE(peer.count(kUpload), 0);
    }

    void answer204CompletesOnlyTexts_data() {
        QTest::addColumn<bool>("withFile");
        QTest::newRow("texts only") << false;
        QTest::newRow("a file as well") << true;
    }
    void answer204CompletesOnlyTexts() {
        QFETCH(bool, withFile);
        FakePeer peer;
        // With 204 the receiver hands out no tokens. Texts have already arrived inside the prepare
        // request, so they are done; a file still needs an upload it can no longer get, so it
        // fails and takes the session with it.
        peer.answer("POST", kPrepare, 204);
        QList<TransferFileMeta> items{text(u"t"_qs, u"hello"_qs)};
        if (withFile)
            items << file(u"f"_qs, 10);
        const auto outcome = start(device(peer.fingerprint(), peer.port()), items);
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->result());
        QCOMPARE(outcome->result()->status(), withFile ? TransferStatus::failed : TransferStatus::completed);
        QCOMPARE(progress(*outcome->result(), u"t"_qs).state(), FileTransferState::completed);
        // The five bytes of hello count as transferred although no upload took place.
        QCOMPARE(progress(*outcome->result(), u"t"_qs).transferredBytes(), 5);
        if (withFile) {
            QCOMPARE(progress(*outcome->result(), u"f"_qs).state(), FileTransferState::failed);
            QVERIFY(outcome->result()->errorMessage()->startsWith(u"malformed"_qs));
        }
        QCOMPARE(peer.count(kUpload), 0);
    }

    // A receiver that demands a PIN gets it whichever protocol it chose, with its spaces and pluses intact;
    // only the right one gets in.
    void thePinReachesAReceiverOverEitherProtocol_data() {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain HTTP, right PIN") << false << kReceiverPin << true;
        QTest::newRow("plain HTTP, wrong PIN") << false << u"a b+d"_qs << false;
        QTest::newRow("plain HTTP, no PIN") << false << QString() << false;
        QTest::newRow("TLS, right PIN") << true << kReceiverPin << true;
        QTest::newRow("TLS, wrong PIN") << true << u"a b+d"_qs << false;
    }
    void thePinReachesAReceiverOverEitherProtocol() {
        QFETCH(bool, tls);
        QFETCH(QString, given);
        QFETCH(bool, accepted);
        // An empty certificate name makes the receiver speak plain HTTP.
        FakePeer receiver(tls ? u"peer_a"_qs : QString());
        receiver.answer("POST", kPrepare, [](HttpExchange *exchange, const FakePeer::Seen &seen) {
            if (seen.queryValue(u"pin"_qs) != kReceiverPin)
                return exchange->respond(HttpResponse::empty(HttpStatus::unauthorized));
            // Past the PIN check, the request is answered by the ordinary accepting handler.
            acceptAll()(exchange, seen);
        });
        receiver.answer("POST", kUpload, 200);
        const auto outcome =
            start(device(receiver.fingerprint(), receiver.port(), tls), {file(u"f"_qs, 10)},
                  std::make_shared<CancelToken>(), given.isEmpty() ? std::nullopt : std::optional(given));
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        // One request even when the PIN is wrong: the client does not try again by itself.
        QCOMPARE(receiver.all(kPrepare).size(), 1);
        // For the row without a PIN both sides are empty, as the parameter is not sent.
        QCOMPARE(receiver.all(kPrepare).constFirst().queryValue(u"pin"_qs), given);
        if (!accepted) {
            QVERIFY(outcome->error());
            QVERIFY_THROWS_EXCEPTION(TransferAuthException, std::rethrow_exception(outcome->error()));
            QCOMPARE(receiver.count(kUpload), 0);
            return;
        }
        QVERIFY(outcome->result());
        QCOMPARE(outcome->result()->status(), TransferStatus::completed);
        QCOMPARE(receiver.all(kUpload).constFirst().body.size(), 10);
    }

    void failedUploadStopsLaterGroups() {
        FakePeer peer;
        peer.answer("POST", kPrepare, acceptAll());
        // The first three files form one group and f3 waits for the next. f1 fails, but f0 and f2
        // are already under way and complete.
        peer.answer("POST", kUpload, [](HttpExchange *exchange, const FakePeer::Seen &seen) {
            exchange->respond(HttpResponse::empty(seen.queryValue(u"fileId"_qs) == u"f1"_qs
                                                      ? HttpStatus::internalServerError
                                                      : HttpStatus::ok));
        });
        const auto outcome =
            start(device(peer.fingerprint(), peer.port()),
                  {file(u"f0"_qs, 10), file(u"f1"_qs, 10), file(u"f2"_qs, 10), file(u"f3"_qs, 10)});
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->result());
        const TransferSession &session = *outcome->result();
        QCOMPARE(session.status(), TransferStatus::failed);
        QCOMPARE(progress(session, u"f0"_qs).state(), FileTransferState::completed);
        QCOMPARE(progress(session, u"f1"_qs).state(), FileTransferState::failed);
        QVERIFY(progress(session, u"f1"_qs).errorMessage()->contains(u"upload failed with HTTP 500"_qs));
        QCOMPARE(progress(session, u"f1"_qs).errorKind(), FailureKind::peerProtocol);
        QCOMPARE(progress(session, u"f2"_qs).state(), FileTransferState::completed);
        // A file that was never started stays pending and is not marked as failed.
        QCOMPARE(progress(session, u"f3"_qs).state(), FileTransferState::pending);
        QCOMPARE(peer.count(kUpload), 3);
        // After a failed upload the session ends without a cancel call to the receiver.
        QCOMPARE(peer.count(kCancel), 0);
    }

    // What the receiver's answer means travels beside the text, on the item and on the session.
    void failuresCarryTheirKind_data() {
        QTest::addColumn<int>("prepare");
        QTest::addColumn<int>("upload");
        QTest::addColumn<FailureKind>("kind");
        QTest::newRow("prepare answered 404") << 404 << 200 << FailureKind::notFound;
        // A status without a meaning of its own maps to unknown, yet the send still ends as a
        // failed session.
        QTest::newRow("prepare answered 418") << 418 << 200 << FailureKind::unknown;
        QTest::newRow("upload answered 422") << 200 << 422 << FailureKind::integrity;
        QTest::newRow("upload answered 499") << 200 << 499 << FailureKind::cancelled;
    }
    void failuresCarryTheirKind() {
        QFETCH(int, prepare);
        QFETCH(int, upload);
        QFETCH(FailureKind, kind);
        FakePeer peer;
        if (prepare == 200)
            peer.answer("POST", kPrepare, acceptAll());
        else
            peer.answer("POST", kPrepare, prepare);
        peer.answer("POST", kUpload, upload);
        const auto outcome = start(device(peer.fingerprint(), peer.port()), {file(u"f"_qs, 10)});
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->result());
        const TransferSession &session = *outcome->result();
        QCOMPARE(session.status(), TransferStatus::failed);
        // When an upload fails, the kind is read from the item; when prepare fails, no item was
        // tried, so it is read from the session.
        QCOMPARE(prepare == 200 ? progress(session, u"f"_qs).errorKind() : session.errorKind(), kind);
    }

    void cancelWhileTheReceiverDecides() {
        FakePeer peer;
        QPointer<HttpExchange> held;
        // Keeps the prepare request open, as a receiver does while its user is still deciding.
        peer.answer("POST", kPrepare,
                    [&](HttpExchange *exchange, const FakePeer::Seen &) { held = exchange; });
        peer.answer("POST", kCancel, 200);
        auto token = std::make_shared<CancelToken>();
        const auto outcome = start(device(peer.fingerprint(), peer.port()), {file(u"f"_qs, 10)}, token);
        QTRY_VERIFY_WITH_TIMEOUT(held, 20'000);
        token->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->result());
        QCOMPARE(outcome->result()->status(), TransferStatus::cancelled);
        // The receiver has not given out a session id yet, so there is nothing a cancel call could
        // name, and none is made.
        QCOMPARE(outcome->result()->sessionId(), QString());
        QCOMPARE(outcome->updates.size(), 1);
        // Leaves time for a late cancel call to arrive before the count is checked.
        QTest::qWait(200);
        QCOMPARE(peer.count(kCancel), 0);
    }

    void cancelDuringAnUploadCallsCancelOnce() {
        FakePeer peer;
        peer.answer("POST", kPrepare, acceptAll());
        peer.answer("POST", kUpload, 200);
        peer.answer("POST", kCancel, 200);
        QPointer<HttpExchange> paused;
        peer.onUploadChunk = [&](HttpExchange *exchange) {
            // Pauses at the first chunk and ignores later ones, which holds the upload partway
            // through until the token has fired.
            if (!paused) {
                paused = exchange;
                exchange->pauseBody();
            }
        };
        auto token = std::make_shared<CancelToken>();
        // At 40 MiB, big goes in a group of its own, so later has not started when the cancel
        // comes and stays pending.
        const auto outcome = start(device(peer.fingerprint(), peer.port()),
                                   {file(u"big"_qs, 40 * MiB), file(u"later"_qs, 10)}, token);
        QTRY_VERIFY_WITH_TIMEOUT(paused, 20'000);
        token->cancel();
        paused->resumeBody();
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(outcome->result());
        QCOMPARE(outcome->result()->status(), TransferStatus::cancelled);
        QCOMPARE(progress(*outcome->result(), u"big"_qs).state(), FileTransferState::cancelled);
        QCOMPARE(progress(*outcome->result(), u"later"_qs).state(), FileTransferState::pending);
        // The cancel call may still be on its way when the send has already ended, hence the wait.
        QTRY_COMPARE_WITH_TIMEOUT(peer.count(kCancel), 1, 20'000);
        QCOMPARE(peer.all(kCancel).constFirst().queryValue(u"sessionId"_qs), u"session-1"_qs);
    }

    // Hashes that a cancelled send no longer needs stop, and nothing reaches the receiver.
    void cancelWhileHashingSendsNothing() {
        FakePeer peer;
        peer.answer("POST", kPrepare, acceptAll());
        QList<TransferFileMeta> files;
        // Each file is exactly at the hashing limit, so 256 MiB are due for hashing before prepare
        // can go out.
        for (int index = 0; index < 8; ++index)
            files.append(file(u"hashed"_qs + QString::number(index), 32 * MiB));
        auto token = std::make_shared<CancelToken>();
        const auto outcome = start(device(peer.fingerprint(), peer.port()), files, token);
        // Fires straight after the start, with no turn of the event loop in between.
        token->cancel();
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(!outcome->error());
        QCOMPARE(outcome->result()->status(), TransferStatus::cancelled);
        QCOMPARE(outcome->updates.size(), 1);
        // Covers requests to every path, prepare included, and not just uploads.
        QVERIFY(peer.seen.isEmpty());
    }

    void unreadableFileFailsTheSendBeforeAnyRequest_data() {
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("send goes on") << false;
        // The user asked to stop: the unreadable file is no failure of theirs to report.
        QTest::newRow("token already fired") << true;
    }
    void unreadableFileFailsTheSendBeforeAnyRequest() {
        QFETCH(bool, cancelled);
        FakePeer peer;
        // The path does not exist, so the file already fails at hashing, ahead of the prepare
        // request.
        const TransferFileMeta missing({.id = u"m"_qs,
                                        .fileName = u"m.bin"_qs,
                                        .size = 10,
                                        .localPath = m_dir.filePath(u"does-not-exist"_qs)});
        auto token = std::make_shared<CancelToken>();
        // Fired before the send starts, so the cancel and the unreadable file compete and the
        // cancel has to win.
        if (cancelled)
            token->cancel();
        const auto outcome = start(device(peer.fingerprint(), peer.port()), {missing}, token);
        QTRY_VERIFY_WITH_TIMEOUT(ended(outcome), 20'000);
        QVERIFY(peer.seen.isEmpty());
        if (!cancelled) {
            QVERIFY(outcome->error());
            return;
        }
        QVERIFY(!outcome->error());
        QCOMPARE(outcome->result()->status(), TransferStatus::cancelled);
        // A send cancelled this early still reports its final session once.
        QCOMPARE(outcome->updates.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestLanTransferClient)
#include "test_lan_transfer_client.moc"
