#include "zelvan_transfer/engine/transfer/incoming_upload.h"

#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/core/transfer/final_name.h"
#include "zelvan_transfer/core/transfer/path_sanitizer.h"
#include "zelvan_transfer/engine/http/async_file_writer.h"
#include "zelvan_transfer/engine/http/http_server.h"
#include "zelvan_transfer/engine/http/io_thread.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_server.h"

#include <QFile>

namespace transfer {

namespace {

constexpr qint64 kProgressIntervalMs = 100;
// The whole part file's SHA-256 in hexadecimal, or none when it cannot be read. Runs on the I/O thread, and
// gives up when the application quits: the part file stays, and a later resume hashes it again.
std::optional<QString> hashFile(const QString &path) {
    try {
        return Sha256::hexOfFile(path, &IoThread::stopping);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

IncomingUpload::IncomingUpload(LanTransferServer *server, HttpExchange *exchange, Target target)
    : QObject(server)
    , m_server(server)
    , m_exchange(exchange)
    , m_target(std::move(target)) {
    m_server->m_activeParts.insert(m_target.partPath, m_target.uploader);
    m_server->uploadBegan(m_target.sessionId);
}

IncomingUpload::~IncomingUpload() {
    m_server->m_activeParts.remove(m_target.partPath);
    m_server->uploadEnded(m_target.sessionId);
}

bool IncomingUpload::sessionCancelled() const {
    const auto found = m_server->m_sessions.constFind(m_target.sessionId);
    return found == m_server->m_sessions.cend() || found->session.status() == TransferStatus::cancelled;
}

void IncomingUpload::start() {
    connect(m_exchange, &HttpExchange::aborted, this, [this](HttpExchange::Abort why) {
        // A body cut short by a lost connection is an interruption: what arrived is written out and counted,
        // which leaves a size mismatch whose part file stays for resuming. Garbled framing is not trusted.
        if (why == HttpExchange::Abort::malformed)
            fail(Failure::other, u"malformed body"_qs);
        else
            onBodyEnd();
    });
    try {
        // The writer hashes on a thread of its own, so the event loop only decrypts and parses.
        m_writer = new AsyncFileWriter(m_target.partPath,
                                       m_target.offset == 0 ? AsyncFileWriter::Mode::Truncate
                                                            : AsyncFileWriter::Mode::Append,
                                       AsyncFileWriter::Hashing::on, this);
    } catch (const std::exception &error) {
        fail(Failure::other, QString::fromUtf8(error.what()));
        return;
    }
    connect(m_writer, &AsyncFileWriter::drained, this, [this] {
        if (m_exchange)
            m_exchange->resumeBody();
    });
    connect(m_writer, &AsyncFileWriter::failed, this,
            [this](const QString &error) { fail(Failure::other, error); });
    m_exchange->streamBody([this](const BodyPiece &chunk) { onChunk(chunk); }, [this] { onBodyEnd(); });
}

void IncomingUpload::onChunk(const BodyPiece &chunk) {
    if (m_ended)
        return;
    if (sessionCancelled()) {
        fail(Failure::cancelled, u"cancelled"_qs);
        return;
    }
    if (transferred() + chunk.size() > m_target.item.size()) {
        // Cut off at once, so a peer cannot fill the disk past what it announced.
        fail(Failure::other, u"the body is longer than the announced size"_qs);
        return;
    }
    m_writer->write(chunk, chunk.block);
    m_received += chunk.size();
    m_speed.addBytes(chunk.size());
    if (m_writer->isFull())
        m_exchange->pauseBody();
    if (!m_sinceReport.isValid() || m_sinceReport.elapsed() >= kProgressIntervalMs) {
        m_sinceReport.start();
        m_server->updateFileProgress(m_target.sessionId, m_target.item.id(), FileTransferState::transferring,
                                     transferred(), {}, m_speed.bytesPerSecond());
    }
}

void IncomingUpload::onBodyEnd() {
    // Without a writer the body has ended already, and the upload is being checked or stored.
    if (m_ended || !m_writer)
        return;
    AsyncFileWriter *writer = std::exchange(m_writer, nullptr);
    writer->finish([this, writer](std::optional<QString> error) {
        if (m_ended)
            return;
        if (error)
            fail(Failure::other, *error);
        else
            verify(writer->sha256Hex());
    });
}

void IncomingUpload::verify(const QString &streamedDigest) {
    if (sessionCancelled())
        return fail(Failure::cancelled, u"cancelled"_qs);
    if (transferred() != m_target.item.size())
        return fail(Failure::sizeMismatch, u"TransferSizeMismatchException"_qs);
    const QString expected = m_target.item.sha256().value_or(QString()).toLower();
    if (expected.isEmpty())
        return storeFile();
    if (m_target.offset == 0)
        return streamedDigest == expected ? storeFile()
                                          : fail(Failure::hashMismatch, u"TransferHashMismatchException"_qs);
    // A resumed upload saw only its tail: the whole part file is hashed again, off the event loop.
    runOffLoop<std::optional<QString>>(
        this, [path = m_target.partPath] { return hashFile(path); },
        [this, expected](std::optional<QString> digest) {
            if (m_ended)
                return;
            if (!digest)
                fail(Failure::other, u"cannot read the part file again"_qs);
            else if (*digest != expected)
                fail(Failure::hashMismatch, u"TransferHashMismatchException"_qs);
            else
                storeFile();
        });
}

void IncomingUpload::storeFile() {
    if (sessionCancelled())
        return fail(Failure::cancelled, u"cancelled"_qs);
    QString savedPath;
    try {
        FinalName name = reserveFinalName(m_target.saveDir, sanitizeRelativePath(m_target.item.fileName()));
        moveToFinalName(m_target.partPath, name);
        savedPath = name.path();
    } catch (const std::exception &error) {
        return fail(Failure::other, QString::fromUtf8(error.what()));
    }
    m_ended = true;
    if (auto *incoming = m_server->findSession(m_target.sessionId))
        incoming->partPaths.remove(m_target.item.id());
    m_server->updateFileProgress(m_target.sessionId, m_target.item.id(), FileTransferState::completed,
                                 transferred(), {.savedPath = savedPath}, m_speed.bytesPerSecond());
    m_server->completeSessionIfDone(m_target.sessionId);
    finish(HttpStatus::ok);
}

FailureKind IncomingUpload::kindOf(Failure failure) {
    switch (failure) {
    case Failure::cancelled:
        return FailureKind::cancelled;
    case Failure::sizeMismatch:
        return FailureKind::incomplete;
    case Failure::hashMismatch:
        return FailureKind::integrity;
    default:
        return FailureKind::unknown;
    }
}

void IncomingUpload::fail(Failure failure, const QString &text) {
    if (m_ended)
        return;
    m_ended = true;
    if (!m_writer)
        return settleFailure(failure, text);
    // The part file is closed before anything decides about it.
    AsyncFileWriter *writer = std::exchange(m_writer, nullptr);
    writer->abort([this, writer, failure, text](std::optional<QString>) {
        writer->deleteLater();
        settleFailure(failure, text);
    });
}

void IncomingUpload::settleFailure(Failure failure, const QString &text) {
    const bool cancelled = failure == Failure::cancelled || sessionCancelled();
    if (failure == Failure::sizeMismatch && !cancelled && m_target.resumable) {
        if (auto *incoming = m_server->findSession(m_target.sessionId))
            incoming->partPaths.remove(m_target.item.id());
    } else {
        QFile::remove(m_target.partPath);
    }
    m_server->updateFileProgress(m_target.sessionId, m_target.item.id(),
                                 cancelled ? FileTransferState::cancelled : FileTransferState::failed,
                                 transferred(),
                                 {.errorMessage = cancelled ? u"cancelled"_qs : text,
                                  .errorKind = cancelled ? FailureKind::cancelled : kindOf(failure)});
    finish(cancelled                          ? HttpStatus::clientClosedRequest
           : failure == Failure::hashMismatch ? HttpStatus::unprocessableEntity
                                              : HttpStatus::internalServerError);
}

void IncomingUpload::finish(HttpStatus status) {
    if (m_exchange)
        m_exchange->respond(HttpResponse::empty(status));
    deleteLater();
}

void IncomingUpload::drop() {
    m_ended = true;
    if (m_exchange)
        m_exchange->disconnect(this);
    deleteLater();
}

} // namespace transfer
