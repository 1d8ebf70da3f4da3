/*
 * Sends one file to the peer as the body of an HTTP POST and turns its end into an UploadOutcome.
 * uploadOne borrows a client from the shared SendContext and gives it an UploadBody, which hands
 * out the file in blocks. Each block passes through a callback that feeds the shared speed meter
 * and, at intervals, the session. Failures travel as exceptions, cancellation among them, to a
 * single catch block where endedBy translates them.
 */
#include "zelvan_transfer/engine/transfer/sending/file_upload.h"

#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/engine/http/http_client_task.h"
#include "zelvan_transfer/engine/transfer/peer_transfer_log.h"

#include <QElapsedTimer>
#include <chrono>
#include <optional>
#include <stdexcept>

namespace transfer {

namespace {

constexpr std::chrono::milliseconds kProgressInterval{100};

class ClientCancelledException : public TransferError {
public:
    ClientCancelledException()
        : TransferError(FailureKind::cancelled, "ClientCancelledException: send cancelled") {}
};

// The bytes of one file from an offset, read ahead of the connection. Stops the upload when the send is
// cancelled, and counts what it hands over.
class UploadBody : public FileBodySource {
public:
    UploadBody(const QString &path, qint64 offset, std::shared_ptr<CancelToken> token,
               std::function<void(qint64)> onBlock)
        : FileBodySource(path, offset)
        , m_token(std::move(token))
        , m_onBlock(std::move(onBlock)) {}

    // The token is checked before each block, so a cancelled send stops at the next read. The
    // empty block at the end of the file is not counted.
    QByteArray read(qint64 maxBytes) override {
        if (m_token->isCancelled())
            throw ClientCancelledException();
        QByteArray block = FileBodySource::read(maxBytes);
        if (!block.isEmpty())
            m_onBlock(block.size());
        return block;
    }

private:
    std::shared_ptr<CancelToken> m_token;
    std::function<void(qint64)> m_onBlock;
};

// The type of the exception picks the outcome: only ClientCancelledException gives cancelled,
// anything else gives failed. A failed TLS handshake is reworded through
// TransferCertificateException for the text, while the failure kind is taken from the original
// error.
UploadOutcome endedBy(const std::exception &error, const TransferFileMeta &item) {
    const QString text = dynamic_cast<const TlsHandshakeException *>(&error)
                             ? QString::fromStdString(
                                   TransferCertificateException(QString::fromStdString(error.what())).what())
                             : QString::fromStdString(error.what());
    const bool cancelled = dynamic_cast<const ClientCancelledException *>(&error);
    qCDebug(lcPeerTransfer) << "upload of" << item.fileName() << "did not complete:" << text;
    return {cancelled ? UploadOutcome::Kind::cancelled : UploadOutcome::Kind::failed, text,
            failureKindOf(error)};
}

} // namespace

// The context is kept by reference across the co_await and must outlive the task; the other
// arguments are copies held by the coroutine.
QCoro::Task<UploadOutcome> uploadOne(SendContext &context, TransferFileMeta item, qint64 offset,
                                     QString fileToken) {
    try {
        if (item.isText())
            co_return UploadOutcome{};
        if (!item.localPath() || item.localPath()->isEmpty())
            throw TransferStateError(FailureKind::fileMissing,
                                     u"missing localPath for "_qs + item.fileName());

        // Both are shared pointers because the callback is copied into std::function objects: each
        // copy must work on the same count and the same timer.
        auto sent = std::make_shared<qint64>(0);
        auto sinceReport = std::make_shared<std::optional<QElapsedTimer>>();
        auto onBlock = [&context, id = item.id(), offset, sent, sinceReport](qint64 count) {
            *sent += count;
            context.meter.addBytes(count);
            // The first block finds no timer and is reported at once; later ones wait until 100 ms
            // have passed since the last report. With blocks at 0, 40 and 110 ms, the second only
            // adds to the count and the third reports the sum of all three.
            if (*sinceReport && (*sinceReport)->elapsed() < kProgressInterval.count())
                return;
            sinceReport->emplace().start();
            // The session counts from the start of the file: an upload from offset 1000 that has
            // handed over 500 bytes reports 1500.
            context.session.reportBytes(id, offset + *sent, context.meter.bytesPerSecond());
        };
        HttpClientRequest request{
            "POST",
            "/api/localsend/v2/upload?" + queryPair("sessionId", context.sessionId) + '&' +
                queryPair("fileId", item.id()) + '&' + queryPair("token", fileToken),
            {{"Content-Type", "application/octet-stream"}},
            {},
            std::make_shared<UploadBody>(*item.localPath(), offset, context.token, onBlock)};
        if (offset > 0)
            request.headers.append({"X-ZelVan-Offset", QByteArray::number(offset)});
        std::unique_ptr<HttpClient> client = context.clients.take();
        QCoro::Task<HttpClientResponse> answered = sendRequest(*client, std::move(request));
        const HttpClientResponse response = co_await answered;
        // Given back before the status is looked at, so an answer other than 200 still leaves the
        // client for the next upload. If the request throws, this line is skipped and the client
        // is destroyed.
        context.clients.give(std::move(client));
        if (response.status != 200)
            throw TransferStateError(failureKindOfStatus(response.status),
                                     u"upload failed with HTTP "_qs + QString::number(response.status));
        // The interval may have held back the last blocks, so the full size is reported here.
        context.session.reportBytes(item.id(), item.size(), context.meter.bytesPerSecond());
        co_return UploadOutcome{};
    } catch (const std::exception &error) {
        co_return endedBy(error, item);
    }
}

} // namespace transfer
