/*
 * Carries one upload from its HTTP exchange into a part file and turns the receiver's outcome into
 * the item's state in the session, the fate of the part file and the answer to the sender. The
 * object enters its part file and itself in the server's books when built and takes both out when
 * destroyed, so those follow its lifetime. start() leads through the receiver to settle() and
 * finish(), while drop() ends it without an answer. The session is looked up by id each time,
 * since it may be forgotten while the upload runs.
 */
#include "zelvan_transfer/engine/transfer/incoming_upload.h"

#include "zelvan_transfer/engine/http/http_server.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_server.h"
#include "zelvan_transfer/engine/transfer/peer_transfer_log.h"

namespace transfer {

namespace {

using Outcome = PartFileReceiver::Outcome;

// The text a failed item carries in its session; senders and screens read the two mismatches by name.
QString failureText(const PartFileReceiver::Result &result) {
    switch (result.outcome) {
    case Outcome::incomplete:
        return u"TransferSizeMismatchException"_qs;
    case Outcome::hashMismatch:
        return u"TransferHashMismatchException"_qs;
    default:
        return result.error;
    }
}

FailureKind failureKind(Outcome outcome) {
    switch (outcome) {
    case Outcome::cancelled:
        return FailureKind::cancelled;
    case Outcome::incomplete:
        return FailureKind::incomplete;
    case Outcome::hashMismatch:
        return FailureKind::integrity;
    default:
        return FailureKind::unknown;
    }
}

} // namespace

IncomingUpload::IncomingUpload(LanTransferServer *server, HttpExchange *exchange, Target target)
    : QObject(server)
    , m_server(server)
    , m_exchange(exchange)
    , m_target(std::move(target))
    , m_receiver(new PartFileReceiver({.partPath = m_target.partPath,
                                       .offset = m_target.offset,
                                       .size = m_target.item.size(),
                                       .sha256 = m_target.item.sha256(),
                                       .saveDir = m_target.saveDir,
                                       .fileName = m_target.item.fileName(),
                                       .cancelled = [this] { return sessionCancelled(); }},
                                      this)) {
    // From here a second upload sees this part file as taken, and the session's idle timer stands
    // still. The destructor takes both back.
    m_server->m_activeParts.insert(m_target.partPath, m_target.uploader);
    m_server->uploadBegan(m_target.sessionId);
}

IncomingUpload::~IncomingUpload() {
    m_server->m_activeParts.remove(m_target.partPath);
    m_server->uploadEnded(m_target.sessionId);
}

// A session that is no longer in the table counts as cancelled too, because stopping or abandoning
// one erases its entry.
bool IncomingUpload::sessionCancelled() const {
    const auto found = m_server->m_sessions.constFind(m_target.sessionId);
    return found == m_server->m_sessions.cend() || found->session.status() == TransferStatus::cancelled;
}

void IncomingUpload::start() {
    connect(m_receiver, &PartFileReceiver::progressed, this, [this](qint64 transferred) {
        m_server->updateFileProgress(m_target.sessionId, m_target.item.id(), FileTransferState::transferring,
                                     transferred);
    });
    m_receiver->receive(*m_exchange, [this](const PartFileReceiver::Result &result) { settle(result); });
}

void IncomingUpload::settle(const PartFileReceiver::Result &result) {
    if (result.outcome != Outcome::placed)
        return settleFailure(result);
    // The sender hears first, so that the session's bookkeeping here overlaps its next upload.
    finish(HttpStatus::ok);
    if (auto *incoming = m_server->findSession(m_target.sessionId))
        incoming->partPaths.remove(m_target.item.id());
    // Must come before completeSessionIfDone(): this call lowers the count of items left, which
    // that one reads.
    m_server->updateFileProgress(m_target.sessionId, m_target.item.id(), FileTransferState::completed,
                                 result.size, {.savedPath = result.path});
    m_server->completeSessionIfDone(m_target.sessionId);
}

// A cancelled session outweighs the receiver's outcome, so a connection that broke after the
// cancel is reported as cancelled and not as failed. A failed item leaves its session open, and
// the sender may upload it again.
void IncomingUpload::settleFailure(const PartFileReceiver::Result &result) {
    const bool cancelled = result.outcome == Outcome::cancelled || sessionCancelled();
    qCDebug(lcPeerTransfer) << "upload of item" << m_target.item.id() << "failed:" << result.outcome
                            << result.error << (cancelled ? "(session cancelled)" : "");
    // What an interrupted upload got stays for a resume, unless the session is gone.
    if (result.outcome == Outcome::incomplete && !cancelled && m_target.resumable) {
        if (auto *incoming = m_server->findSession(m_target.sessionId))
            incoming->partPaths.remove(m_target.item.id());
    } else {
        // Reached by a cancel, a hash mismatch, other errors, and an incomplete part file that no
        // later offer would look for.
        m_receiver->removePart();
    }
    m_server->updateFileProgress(
        m_target.sessionId, m_target.item.id(),
        cancelled ? FileTransferState::cancelled : FileTransferState::failed, result.size,
        {.errorMessage = cancelled ? u"cancelled"_qs : failureText(result),
         .errorKind = cancelled ? FailureKind::cancelled : failureKind(result.outcome)});
    finish(cancelled                                 ? HttpStatus::clientClosedRequest
           : result.outcome == Outcome::hashMismatch ? HttpStatus::unprocessableEntity
                                                     : HttpStatus::internalServerError);
}

void IncomingUpload::finish(HttpStatus status) {
    if (m_exchange)
        m_exchange->respond(HttpResponse::empty(status));
    // Deferred, because this can run inside the receiver's own callback and the receiver is a
    // child of this object.
    deleteLater();
}

void IncomingUpload::drop() {
    qCDebug(lcPeerTransfer) << "upload of item" << m_target.item.id() << "dropped: the server stops";
    m_receiver->abandon();
    // The server closes its connections right after this, and their signals must not reach an
    // upload that has already ended.
    if (m_exchange)
        m_exchange->disconnect(this);
    deleteLater();
}

} // namespace transfer
