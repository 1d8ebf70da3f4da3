/*
 * Runs a send as one coroutine: it hashes the files, asks the receiver with prepare-upload, turns
 * the answer into a list of accepted uploads and hands that to uploadInGroups(). A rejection, a
 * cancel or an unexpected HTTP status comes back as the last session snapshot, while a PIN,
 * certificate or protocol problem is thrown. A cancel shows up as a failure of the step it
 * interrupted, so the token is asked before such a failure is passed on. The client object
 * supplies only the identity and the time limits.
 */
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include "zelvan_transfer/core/exception_text.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"
#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/engine/http/http_client_task.h"
#include "zelvan_transfer/engine/transfer/peer_transfer_log.h"
#include "zelvan_transfer/engine/transfer/sending/cancel_listener.h"
#include "zelvan_transfer/engine/transfer/sending/send_hashes.h"
#include "zelvan_transfer/engine/transfer/sending/upload_groups.h"

namespace transfer {

namespace {

// This answer carries a token for each accepted item and so grows with the offer; the limit is
// 8,388,608 bytes. The answers to uploads and to the cancel call share the much smaller limit
// below.
constexpr qint64 kMaxPrepareAnswer = 8 * 1024 * 1024;
constexpr qint64 kMaxUploadAnswer = 64 * 1024;
constexpr std::chrono::milliseconds kCancelCallLimit{10'000};

QString textOf(const std::exception &error) {
    return QString::fromStdString(error.what());
}

// Tells the receiver that the send was cancelled; the answer and any failure are ignored.
QCoro::Task<void> postCancel(PeerEndpoint endpoint, QString sessionId) {
    // The caller does not wait for this coroutine, so it works on its own copies of endpoint and
    // session id, and an exception has to end here.
    try {
        HttpClient client(endpoint.host, endpoint.port,
                          withLimits(endpoint.options, kCancelCallLimit, kCancelCallLimit, kMaxUploadAnswer));
        HttpClientRequest request{
            "POST", "/api/localsend/v2/cancel?" + queryPair("sessionId", sessionId), {}, {}, nullptr};
        QCoro::Task<HttpClientResponse> answered = sendRequest(client, std::move(request));
        co_await answered;
    } catch (...) {
        qCDebug(lcPeerTransfer) << "the receiver did not take the cancel:" << currentExceptionText();
    }
}

// The receiver asked for no upload, which is right for texts only: a file it never received must not count
// as delivered.
TransferSession endWithoutUploads(OutgoingSession &session, const QList<TransferFileMeta> &items) {
    // An offer of two texts ends as completed. With a text and a photo, the text is completed, the
    // photo failed, and the whole session failed.
    const QString unsent = u"malformed prepare-upload response: HTTP 204 leaves files unsent"_qs;
    OutgoingSession::FileChanges answered;
    bool filesLeft = false;
    for (const TransferFileMeta &item : items) {
        if (item.isText()) {
            answered.append(
                {item.id(), {.transferredBytes = item.size(), .state = FileTransferState::completed}});
        } else {
            filesLeft = true;
            answered.append({item.id(),
                             {.state = FileTransferState::failed,
                              .errorMessage = unsent,
                              .errorKind = FailureKind::peerProtocol}});
        }
    }
    session.setFiles(answered);
    if (filesLeft)
        return session.end(TransferStatus::failed, unsent, FailureKind::peerProtocol);
    return session.end(TransferStatus::completed);
}

} // namespace

// The base class gets the text with the exception's name in front, while message() returns it
// bare, as in "PIN required or incorrect".
TransferAuthException::TransferAuthException(const QString &message)
    : TransferError(FailureKind::pinRequired, (u"TransferAuthException: "_qs + message).toStdString())
    , m_message(message) {}

TransferCertificateException::TransferCertificateException(const QString &handshakeError)
    : TransferError(
          FailureKind::certificate,
          (u"TransferCertificateException: peer certificate fingerprint mismatch: "_qs + handshakeError)
              .toStdString())
    , m_message(u"peer certificate fingerprint mismatch: "_qs + handshakeError) {}

LanTransferClient::LanTransferClient(std::optional<ClientCertificate> identity, LanTransferTimeouts timeouts)
    : m_identity(std::move(identity))
    , m_timeouts(timeouts) {}

QCoro::Task<TransferSession> LanTransferClient::sendFiles(SendFilesArguments arguments) const {
    // Without a token from the caller a fresh one stands in, so the code below needs no null
    // checks.
    const std::shared_ptr<CancelToken> token =
        arguments.cancelToken ? arguments.cancelToken : std::make_shared<CancelToken>();
    // The members are read here, before the first co_await; nothing below touches this object
    // again.
    const PeerEndpoint endpoint = endpointOf(arguments.target, m_identity);
    const LanTransferTimeouts timeouts = m_timeouts;
    QCoro::Task<QList<TransferFileMeta>> hashing = withSha256IfSmall(arguments.files, token);
    std::optional<QList<TransferFileMeta>> hashed;
    try {
        hashed = co_await hashing;
    } catch (const TransferStateError &error) {
        // A file that cannot be read is no failure to report once the user asked to stop.
        if (!token->isCancelled())
            throw;
        qCDebug(lcPeerTransfer) << "hashing ended by the cancel:" << error.what();
    }
    // When a cancel ended the hashing, the files go on without new hashes, only so that the
    // session can be built and closed as cancelled below.
    const QList<TransferFileMeta> items = hashed.value_or(arguments.files);
    OutgoingSession session(arguments.target, items, std::move(arguments.onUpdate));
    SendContext context{
        token,
        UploadClients(withLimits(endpoint.options, timeouts.connect, timeouts.upload, kMaxUploadAnswer),
                      endpoint),
        session,
        SpeedMeter(),
        {}};

    // Asking the receiver. Its user may take a minute to decide; a cancel meanwhile drops the connection.
    HttpClientResponse answer;
    {
        HttpClient client(
            endpoint.host, endpoint.port,
            withLimits(endpoint.options, timeouts.connect, timeouts.prepare, kMaxPrepareAnswer));
        // Declared after the client so that it is destroyed first: its callback holds a reference
        // to the client.
        CancelListener listener(*token, [&client] { client.abort(); });
        // Asked once the listener stands, so a cancel that came during the hashing ends the send
        // before anything goes to the receiver.
        if (token->isCancelled())
            co_return session.end(TransferStatus::cancelled);
        QByteArray target = "/api/localsend/v2/prepare-upload";
        // Over plain HTTP too: a receiver that announced plain HTTP chose it, and cannot be reached without
        // its PIN. A peer once seen over HTTPS is never moved to plain HTTP by discovery.
        if (arguments.pin && !arguments.pin->isEmpty())
            target += '?' + queryPair("pin", *arguments.pin);
        HttpClientRequest request{"POST",
                                  target,
                                  {{"Content-Type", "application/json; charset=utf-8"}},
                                  serializeJson(encodePrepareUploadRequest(arguments.self, items)),
                                  nullptr};
        try {
            QCoro::Task<HttpClientResponse> answered = sendRequest(client, std::move(request));
            answer = co_await answered;
        } catch (const std::exception &error) {
            // Tested before the token, so a failed handshake is reported even when the user has
            // cancelled as well.
            if (dynamic_cast<const TlsHandshakeException *>(&error))
                throw TransferCertificateException(textOf(error));
            // The listener aborts the client on a cancel, which surfaces here as a network error;
            // only without a cancel is it a real one.
            if (!token->isCancelled())
                throw;
            qCDebug(lcPeerTransfer) << "prepare-upload ended by the cancel:" << error.what();
            co_return session.end(TransferStatus::cancelled);
        }
    }

    // Only 200 goes on to the uploads. A 503, for example, ends the session as failed with the
    // text "HTTP 503".
    switch (answer.status) {
    case 200:
        break;
    case 204:
        co_return endWithoutUploads(session, items);
    case 401:
        throw TransferAuthException(u"PIN required or incorrect"_qs);
    case 403:
        co_return session.end(TransferStatus::rejected);
    default:
        co_return session.end(TransferStatus::failed, u"HTTP "_qs + QString::number(answer.status),
                              failureKindOfStatus(answer.status));
    }
    const std::optional<Json> body = parseJson(answer.body);
    const std::optional<PrepareUploadResponse> accepted =
        body && body->is_object() ? decodePrepareUploadResponse(*body) : std::nullopt;
    if (!accepted)
        throw TransferStateError(FailureKind::peerProtocol, u"malformed prepare-upload response"_qs);

    QList<AcceptedUpload> uploads;
    OutgoingSession::FileChanges answered;
    for (const TransferFileMeta &item : items) {
        // The receiver declines a single item by leaving out its token; the item is then skipped
        // and the others still go.
        const QString *fileToken = accepted->files().find(item.id());
        if (!fileToken) {
            answered.append({item.id(), {.state = FileTransferState::skipped}});
            continue;
        }
        const qint64 *offered = accepted->resumeOffsets().find(item.id());
        // An offset counts only strictly inside the item. For 1000 bytes an offer of 400 resumes
        // at 400, while 0, 1000 or 1200 sends the item from the start. Progress begins at the same
        // offset, so resumed bytes show as transferred.
        const qint64 offset = offered && *offered >= 1 && *offered < item.size() ? *offered : 0;
        answered.append({item.id(), {.transferredBytes = offset}});
        uploads.append({item, offset, *fileToken});
    }
    session.setFiles(answered);
    context.sessionId = accepted->sessionId();
    session.change({.sessionId = accepted->sessionId(), .status = TransferStatus::transferring});
    session.publish();

    QCoro::Task<UploadsEnd> uploading = uploadInGroups(context, std::move(uploads));
    switch (co_await uploading) {
    case UploadsEnd::completed:
        co_return session.end(TransferStatus::completed);
    case UploadsEnd::failed:
        co_return session.end(TransferStatus::failed);
    case UploadsEnd::cancelled:
        // Not awaited, so the user sees the cancel at once even when the receiver is slow to
        // answer or gone.
        postCancel(endpoint, accepted->sessionId());
        co_return session.end(TransferStatus::cancelled);
    }
    Q_UNREACHABLE();
}

} // namespace transfer
