/*
 * Checks how transfer failures become a TransferErrorKind and then a sentence for the user.
 * Failures enter as exception pointers, optional texts, pairs of text and reported kind, or whole
 * sessions; classifyTransferError turns them into a kind, which is compared mostly by its printed
 * name. Many errors carry wording that points to another kind, so the rows fix which of type, code
 * and words wins. One test takes its errors from live sockets and files, and the last one follows
 * errors on to the English and Chinese texts.
 */
#include "tests/support/refused_port.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/l10n/app_localizations.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <stdexcept>

using namespace ondrix;
using transfer::FailureKind;
using transfer::FileSystemException;
using transfer::SocketException;
using transfer::TlsHandshakeException;
using transfer::TransferTimeoutException;

// QTest keeps column values through Qt's meta-type system, and both types serve as addColumn and
// QFETCH types in the tables below.
Q_DECLARE_METATYPE(std::exception_ptr)
Q_DECLARE_METATYPE(FailureKind)

namespace {

// Builds an E inside an exception_ptr without a throw in the test. The stored object keeps its
// exact type, so code that rethrows it can still catch it as E.
template <typename E, typename... Args>
std::exception_ptr error(Args &&...args) {
    return std::make_exception_ptr(E(std::forward<Args>(args)...));
}

// A logic_error carries nothing but its text, so rows built with it exercise the wording rules
// alone.
std::exception_ptr stateError(const char *text) {
    return error<std::logic_error>(text);
}

// Comparing names rather than enum values makes a failed QCOMPARE print both kinds in readable
// form, such as "TransferErrorKind.timeout".
QString kindName(TransferErrorSummary summary) {
    return transferErrorKindName(summary.kind());
}

const AppLocalizations &english() {
    return lookupAppLocalizations(QLocale(u"en"_qs));
}
const AppLocalizations &chinese() {
    return lookupAppLocalizations(QLocale(u"zh"_qs));
}

} // namespace

// A slot ending in _data fills a table, and Qt Test then calls the slot of the same name without
// the suffix once for each row. The other slots run once.
class TestTransferError : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void classifiesByTypeThenText_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("kind");
        // Puts the common prefix before the kind, so that a row given u"timeout" expects
        // "TransferErrorKind.timeout", the form kindName() returns.
        auto row = [](const char *name, std::exception_ptr e, const char16_t *kind) {
            QTest::newRow(name) << e << u"TransferErrorKind."_qs + QString::fromUtf16(kind);
        };
        // A null exception_ptr must not be rethrown, and the int in the next row has no what() to
        // read. Neither offers a type or a text to judge by, so both end as unknown.
        row("no error", nullptr, u"unknown");
        row("not a std::exception", std::make_exception_ptr(42), u"unknown");

        // Typed errors: the type decides before any wording.
        row("the sending client's PIN error",
            error<transfer::TransferAuthException>(u"PIN required or incorrect"_qs), u"pinRequired");
        row("the sending client's PIN error naming a time-out",
            error<transfer::TransferAuthException>(u"timed out"_qs), u"pinRequired");
        row("a certificate mismatch whose handshake timed out",
            error<transfer::TransferCertificateException>(u"handshake timed out on the network"_qs),
            u"certificateMismatch");
        row("TLS handshake naming the network", error<TlsHandshakeException>(u"network timed out"_qs),
            u"certificateMismatch");
        row("time-out whatever its text", error<TransferTimeoutException>(u"connection refused"_qs),
            u"timeout");
        // The file-system type does not settle the kind by itself. The message is read for a
        // closer cause, here a time-out, and diskWrite remains for wording such as "Input/output
        // error" that names none.
        row("file-system error mentioning timeout",
            error<FileSystemException>(QFileDevice::ReadError, u"/x"_qs, u"timeout reading"_qs), u"timeout");
        row("file-system error, plain",
            error<FileSystemException>(QFileDevice::WriteError, u"/x"_qs, u"Input/output error"_qs),
            u"diskWrite");
        // This row and the next two share the code OpenError but expect missingFile or
        // permissionDenied, so only the message can tell them apart.
        row("file-system error, no such file",
            error<FileSystemException>(QFileDevice::OpenError, u"/x"_qs, u"No such file or directory"_qs),
            u"missingFile");
        row("file-system error, access denied",
            error<FileSystemException>(QFileDevice::OpenError, u"C:/x"_qs, u"Access denied."_qs),
            u"permissionDenied");
        row("file-system error, read-only",
            error<FileSystemException>(QFileDevice::OpenError, u"/x"_qs, u"Read-only file system"_qs),
            u"permissionDenied");
        row("file-system error, Windows disk full",
            error<FileSystemException>(QFileDevice::WriteError, u"C:/x"_qs,
                                       u"There is not enough space on the disk."_qs),
            u"diskFull");
        // The words "certificate" and "rejected" stand in the path, not in the message. The result
        // stays diskWrite because a file's name must not steer the classification.
        row("file-system error naming a rejected certificate",
            error<FileSystemException>(QFileDevice::OpenError, u"/certificate-rejected"_qs, u"Bad file"_qs),
            u"diskWrite");
        // Socket errors become peerUnavailable or permissionDenied when the code or the text is
        // telling enough; the other socket rows here end as networkLost.
        row("socket: connection refused",
            error<SocketException>(QAbstractSocket::ConnectionRefusedError, u"Connection refused"_qs),
            u"peerUnavailable");
        row("socket: connection reset",
            error<SocketException>(QAbstractSocket::RemoteHostClosedError, u"Connection reset by peer"_qs),
            u"networkLost");
        row("socket: host not found is not a missing file",
            error<SocketException>(QAbstractSocket::HostNotFoundError, u"Host not found"_qs), u"networkLost");
        // The code is enough here. The next row has UnknownSocketError and must reach the same
        // kind through "EACCES" in its text.
        row("socket: access error by code",
            error<SocketException>(QAbstractSocket::SocketAccessError, u"Socket access error"_qs),
            u"permissionDenied");
        row("socket: EACCES by text",
            error<SocketException>(QAbstractSocket::UnknownSocketError, u"bind failed (EACCES)"_qs),
            u"permissionDenied");
        // The plain text "Transfer rejected" further down gives rejected, but the same word inside
        // a socket error is no decision by the other user.
        row("socket: rejected wording stays a network loss",
            error<SocketException>(QAbstractSocket::NetworkError, u"rejected by network"_qs), u"networkLost");
        // A TransferStateError brings its own FailureKind. A known one is final, so fileMissing
        // gives missingFile although the text holds both "certificate" and "timed out".
        row("the sending client's kind wins over its wording",
            error<transfer::TransferStateError>(FailureKind::fileMissing, u"certificate.pem timed out"_qs),
            u"missingFile");
        // Two mappings are checked in a row: the status 499 to a FailureKind, then that kind to
        // cancelled.
        row("an upload answered 499",
            error<transfer::TransferStateError>(transfer::failureKindOfStatus(499),
                                                u"upload failed with HTTP 499"_qs),
            u"cancelled");
        // FailureKind::unknown says nothing, so the text is consulted and "No such file" decides.
        row("the sending client's error of unknown kind goes by its wording",
            error<transfer::TransferStateError>(FailureKind::unknown,
                                                u"cannot read a.txt: No such file or directory"_qs),
            u"missingFile");

        // Plain errors: by wording, in lower case, earlier rows first.
        row("PIN text", stateError("TransferAuthException: PIN required or incorrect"), u"pinRequired");
        row("HTTP 401", stateError("HTTP 401"), u"pinRequired");
        row("handshake wording", stateError("HandshakeException: wrong version"), u"certificateMismatch");
        // The order of the rules shows where a text matches two of them: "certificate" is met
        // before "network" here, and in "cancelled after timeout" the time-out is met first.
        row("certificate before network", stateError("certificate check failed on the network"),
            u"certificateMismatch");
        row("rejected", stateError("Transfer rejected"), u"rejected");
        row("HTTP 403 in capitals", stateError("UPLOAD FAILED WITH HTTP 403"), u"rejected");
        row("canceled", stateError("Operation canceled"), u"cancelled");
        row("timeout wins over cancelled", stateError("cancelled after timeout"), u"timeout");
        row("hash mismatch", stateError("hash mismatch"), u"integrityFailed");
        row("HTTP 422", stateError("upload failed with HTTP 422"), u"integrityFailed");
        row("no space", stateError("no space left"), u"diskFull");
        // The text also contains "network" and "refused", which could suggest a lost network or an
        // absent peer, so the permission rule has to win over those.
        row("local network", stateError("local network access was refused"), u"permissionDenied");
        row("engine not ready", stateError("transfer engine is not ready"), u"engineNotReady");
        row("missing localPath", stateError("missing localPath for a.txt"), u"missingFile");
        row("malformed answer", stateError("malformed prepare-upload response"), u"incompatiblePeer");
        row("HTTP 409 in capitals", stateError("HTTP 409"), u"incompatiblePeer");
        row("HTTP 500", stateError("upload failed with HTTP 500"), u"incompatiblePeer");
        row("HTTP 404", stateError("HTTP 404"), u"peerUnavailable");
        // In plain text the exception's class name stands in for the type. "SocketException:"
        // leads to networkLost and the next row's "FileSystemException:" to diskWrite, the same
        // results as for typed errors without telling words.
        row("socket wording", stateError("SocketException: Host not found"), u"networkLost");
        row("filesystem wording", stateError("FileSystemException: cannot open"), u"diskWrite");
        row("broken pipe", stateError("Broken pipe"), u"networkLost");
        row("nothing known", stateError("something odd"), u"unknown");
    }
    // QFETCH declares locals named after the columns, so error is the row's exception pointer here
    // and hides the helper template of the same name.
    void classifiesByTypeThenText() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, kind);
        QCOMPARE(kindName(classifyTransferError(error)), kind);
    }

    // Covers the overload for failures known only as text. An empty optional gives unknown, and in
    // the last case "connection refused" outweighs the "SocketException" prefix, which would
    // otherwise mean networkLost.
    void classifiesErrorTexts() {
        QCOMPARE(kindName(classifyTransferError(std::optional<QString>())), u"TransferErrorKind.unknown"_qs);
        QCOMPARE(kindName(classifyTransferError(std::optional(u"HTTP 500"_qs))),
                 u"TransferErrorKind.incompatiblePeer"_qs);
        QCOMPARE(kindName(classifyTransferError(std::optional(u"SocketException: connection refused"_qs))),
                 u"TransferErrorKind.peerUnavailable"_qs);
    }

    // Failures the engine reported with a kind, beside the same texts as older history holds them.
    void classifiesReportedFailures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<FailureKind>("failureKind");
        QTest::addColumn<QString>("kind");
        auto row = [](const char *name, const char16_t *text, FailureKind failure, const char16_t *kind) {
            QTest::newRow(name) << QString::fromUtf16(text) << failure
                                << u"TransferErrorKind."_qs + QString::fromUtf16(kind);
        };
        row("hash mismatch with its kind", u"TransferHashMismatchException", FailureKind::integrity,
            u"integrityFailed");
        // Written as one word, the class name does not match the "hash mismatch" rule, so without
        // a kind the entry cannot be told from any other failure. The row above has the same text
        // and is resolved by its kind alone.
        row("hash mismatch from older history", u"TransferHashMismatchException", FailureKind::unknown,
            u"unknown");
        row("size mismatch: the body was cut short", u"TransferSizeMismatchException",
            FailureKind::incomplete, u"networkLost");
        row("cancelled by either side", u"ClientCancelledException: send cancelled", FailureKind::cancelled,
            u"cancelled");
        row("kind wins over a certificate in the text", u"certificate rejected", FailureKind::peerProtocol,
            u"incompatiblePeer");
        // The kinds socket and fileSystem are broad, so the text may narrow them, here to
        // peerUnavailable and below to diskFull. Without a matching word they end as networkLost
        // and diskWrite.
        row("socket refined by its words", u"SocketException: Connection refused", FailureKind::socket,
            u"peerUnavailable");
        row("socket without telling words", u"reset", FailureKind::socket, u"networkLost");
        row("file system refined by its words", u"No space left on device", FailureKind::fileSystem,
            u"diskFull");
        row("file system without telling words", u"Input/output error", FailureKind::fileSystem,
            u"diskWrite");
        // The text is "upload failed" for each status and holds no number, so the result can come
        // only from failureKindOfStatus(). The status 418 stands for an answer without a rule of
        // its own and gives unknown.
        for (const int status : {401, 403, 404, 409, 422, 499, 500, 418}) {
            // value() returns an empty string for a status that has no entry, so a number added to
            // the loop but not to this table expects a bare prefix and its row fails.
            static const QHash<int, QString> expected{
                {401, u"pinRequired"_qs},      {403, u"rejected"_qs},        {404, u"peerUnavailable"_qs},
                {409, u"incompatiblePeer"_qs}, {422, u"integrityFailed"_qs}, {499, u"cancelled"_qs},
                {500, u"incompatiblePeer"_qs}, {418, u"unknown"_qs}};
            // newRow() copies the tag, so the byte array may end with this round of the loop.
            const QByteArray name = "upload answered " + QByteArray::number(status);
            QTest::newRow(name.constData()) << u"upload failed"_qs << transfer::failureKindOfStatus(status)
                                            << u"TransferErrorKind."_qs + expected.value(status);
        }
    }
    void classifiesReportedFailures() {
        QFETCH(QString, text);
        QFETCH(FailureKind, failureKind);
        QFETCH(QString, kind);
        QCOMPARE(kindName(classifyTransferError(ReportedFailure{text, failureKind})), kind);
    }

    // A session's own failure comes first, then its first item that has one, each with its kind.
    void sessionsReportTheirFailure() {
        using namespace transfer;
        OrderedMap<FileTransferProgress> progress;
        for (const QString &id : {u"a"_qs, u"b"_qs, u"c"_qs})
            progress.insert(id, FileTransferProgress({.fileId = id}));
        progress.insert(u"b"_qs,
                        progress.find(u"b"_qs)->copyWith({.errorMessage = u"TransferHashMismatchException"_qs,
                                                          .errorKind = FailureKind::integrity}));
        progress.insert(u"c"_qs, progress.find(u"c"_qs)->copyWith({.errorMessage = u"HTTP 401"_qs}));
        // The session has no failure of its own; item a has none either, b has a text with a kind,
        // and c only a text. Item b must be chosen, and since its text alone would classify as
        // unknown, integrityFailed also proves that the kind came along with it.
        const TransferSession quiet({.peer = PeerDevice({}), .progressByFile = progress});
        QCOMPARE(reportedFailure(quiet).text, u"TransferHashMismatchException"_qs);
        QCOMPARE(classifyTransferError(reportedFailure(quiet)).kind(), TransferErrorKind::integrityFailed);

        // Only the session's own failure is set on this copy. The result must be rejected, not the
        // integrityFailed of item b.
        const TransferSession failed =
            quiet.copyWith({.errorMessage = u"HTTP 403"_qs, .errorKind = FailureKind::rejected});
        QCOMPARE(classifyTransferError(reportedFailure(failed)).kind(), TransferErrorKind::rejected);
        // Without a failure in the session or its items the text is empty. orText() then supplies
        // one, and "cancelled" is classified by its wording.
        QVERIFY(!reportedFailure(TransferSession({.peer = PeerDevice({})})).text);
        QCOMPARE(classifyTransferError(
                     reportedFailure(TransferSession({.peer = PeerDevice({})})).orText(u"cancelled"_qs))
                     .kind(),
                 TransferErrorKind::cancelled);
    }

    // Errors produced by Qt itself, turned into typed errors by the engine's helpers.
    void qtErrorsLandInTheRightKind() {
        QTcpServer server;
        // No port is given, so the system picks a free one. The same server takes both the silent
        // client and the TLS client.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();

        QTcpSocket silent;
        silent.connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(silent.waitForConnected(5000));
        // Nothing is ever written to this client, so the wait of 1 ms runs out and leaves a
        // time-out as the socket's error, which socketError() then reads.
        QVERIFY(!silent.waitForReadyRead(1));
        QCOMPARE(kindName(classifyTransferError(transfer::socketError(silent))),
                 u"TransferErrorKind.timeout"_qs);

        // Takes the silent client's connection out of the queue first, so that the next pending
        // connection is the one of the TLS client.
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket *plain = server.nextPendingConnection();
        QSslSocket tls;
        tls.connectToHostEncrypted(u"127.0.0.1"_qs, port);
        QVERIFY(server.waitForNewConnection(5000));
        QTcpSocket *peer = server.nextPendingConnection();
        // The client has begun a TLS handshake, and a plain HTTP answer is no TLS record, so the
        // handshake must fail.
        peer->write("HTTP/1.1 400 Bad Request\r\n\r\n");
        // UnknownSocketError is the value a socket has before anything went wrong, so this waits
        // for the first error. The macro keeps the event loop running, which both the write above
        // and the handshake need.
        QTRY_VERIFY_WITH_TIMEOUT(tls.error() != QAbstractSocket::UnknownSocketError, 10000);
        QCOMPARE(tls.error(), QAbstractSocket::SslHandshakeFailedError);
        QCOMPARE(kindName(classifyTransferError(transfer::socketError(tls))),
                 u"TransferErrorKind.certificateMismatch"_qs);
        // Pending connections are children of the server, which deletes the other one itself.
        // Deleting a child earlier is allowed and takes it off the server's list.
        delete plain;

        const RefusedPort closedPort;
        QVERIFY(closedPort.port() != 0);
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, closedPort.port());
        QVERIFY(!refused.waitForConnected(5000));
        // waitForConnected() also returns false when time runs out, so the code is checked to make
        // sure that a real refusal is classified.
        QCOMPARE(refused.error(), QAbstractSocket::ConnectionRefusedError);
        QCOMPARE(kindName(classifyTransferError(transfer::socketError(refused))),
                 u"TransferErrorKind.peerUnavailable"_qs);

        QTcpSocket unknownHost;
        // The empty part between the two dots makes this an invalid host name, so the lookup fails
        // whatever network the machine is on. The failure arrives through the event loop, hence
        // the waiting macro.
        unknownHost.connectToHost(u"bad..name"_qs, 80);
        QTRY_VERIFY_WITH_TIMEOUT(unknownHost.error() != QAbstractSocket::UnknownSocketError, 10000);
        QCOMPARE(unknownHost.error(), QAbstractSocket::HostNotFoundError);
        QCOMPARE(kindName(classifyTransferError(transfer::socketError(unknownHost))),
                 u"TransferErrorKind.networkLost"_qs);

        // On Linux this device opens normally but answers writes with "no space left". Unbuffered
        // is needed for write() to return -1 at once; with a buffer the byte would be accepted and
        // the failure would show up only on a flush.
        QFile full(u"/dev/full"_qs);
        QVERIFY(full.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        QCOMPARE(full.write("x", 1), -1);
        QCOMPARE(kindName(classifyTransferError(std::make_exception_ptr(FileSystemException(full)))),
                 u"TransferErrorKind.diskFull"_qs);

        QFile missing(u"/nonexistent-folder/file.bin"_qs);
        QVERIFY(!missing.open(QIODevice::ReadOnly));
        QCOMPARE(kindName(classifyTransferError(std::make_exception_ptr(FileSystemException(missing)))),
                 u"TransferErrorKind.missingFile"_qs);
    }

    void textsFollowTheLanguage() {
        // One exception is used for both languages, so the two sentences differ only through the
        // localizations passed in.
        const auto refused = error<SocketException>(QAbstractSocket::ConnectionRefusedError, u"refused"_qs);
        QCOMPARE(
            humanTransferError(english(), refused),
            u"The other device cannot be reached right now. Make sure it is online on the same LAN, or scan "
            u"or refresh and try again."_qs);
        QCOMPARE(humanTransferError(chinese(), refused),
                 u"暂时连不上对方设备。请确认对方在线并在同一局域网，或重新扫码/刷新后再试。"_qs);
        QVERIFY(humanTransferError(english(), TransferErrorKind::certificateMismatch)
                    .startsWith(u"The other device\u2019s identity"_qs));
        // A null exception pointer is classified as unknown, so this checks how the text of that
        // kind ends.
        QVERIFY(
            humanTransferError(english(), std::exception_ptr()).endsWith(u"send feedback from Settings."_qs));
        QCOMPARE(discoveryFailureText(chinese()), u"没有找到这台设备。请确认对方已打开ZelvanOndrix或 "
                                                  u"LocalSend、两台设备在同一 Wi-Fi；也可以检查 IP "
                                                  u"后重试。"_qs);
        QCOMPARE(
            offlineNetworkText(english()),
            u"No local network was detected. Join Wi-Fi or Ethernet, then use refresh in the top bar."_qs);
        // Every kind has its own text in each language.
        QSet<QString> seen;
        // Walks the enum by number, which relies on unknown being the last value and on there
        // being no gaps. A kind placed after unknown would not be visited.
        for (int k = 0; k <= int(TransferErrorKind::unknown); ++k) {
            seen.insert(humanTransferError(english(), TransferErrorKind(k)));
            seen.insert(humanTransferError(chinese(), TransferErrorKind(k)));
        }
        // Fifteen kinds in two languages make 30 texts. The set drops equal strings, so a sentence
        // shared by two kinds lowers the size, and a new kind before unknown raises the expected
        // number by two.
        QCOMPARE(seen.size(), 30);
    }
};

// Runs the slots under a QCoreApplication, which provides the event loop for the sockets without a
// display. As the class is declared in a source file, its moc output has to be included after it.
QTEST_GUILESS_MAIN(TestTransferError)
#include "test_transfer_error.moc"
