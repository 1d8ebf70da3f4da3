/*
 * Receives files and texts over HTTPS: an offer is checked, put to the application and, once
 * accepted, becomes a session whose tokens admit its uploads. Control runs from
 * handlePrepareUpload() through decide() to answerDecision(), and later from handleUpload() into
 * an IncomingUpload, which reports back through updateFileProgress() and completeSessionIfDone().
 * m_sessions and m_sessionOrder hold the same ids and change together, while m_activeParts names
 * the writer of each part file. Part file names are computed from the item, which is how a later
 * offer finds bytes already received.
 */
#include "zelvan_transfer/engine/transfer/lan_transfer_server.h"

#include "zelvan_transfer/core/exception_text.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"
#include "zelvan_transfer/core/security/secure_random.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/core/transfer/path_sanitizer.h"
#include "zelvan_transfer/engine/transfer/incoming_upload.h"
#include "zelvan_transfer/engine/transfer/peer_transfer_log.h"

#include <QDir>
#include <QFileInfo>
#include <QSslSocket>
#include <QTimer>
#include <stdexcept>

namespace transfer {

namespace {

// 24 random bytes give 32 characters of base64url. That alphabet has no slash, which keeps the
// "session/item" names of uploaders unambiguous.
constexpr qsizetype kSessionIdBytes = 24;
constexpr qsizetype kTokenBytes = 32;
// A resume part nobody came back for in this long is not going to be resumed.
constexpr int kStalePartDays = 7;
// Prefix and suffix also form the pattern of sweepStaleParts(). If they change, part files under
// the old names are neither resumed nor swept.
const QString kResumePartPrefix = u".zelvan_resume_"_qs;
const QString kResumePartSuffix = u".part"_qs;

// An IPv4 address that arrives mapped into IPv6 is written in its plain IPv4 form. The PIN guard
// and the limit per address compare these strings, so one peer must not appear under two
// spellings.
QString remoteIp(const HttpRequest &request) {
    bool isIpv4 = false;
    const quint32 ipv4 = request.remoteAddress.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : request.remoteAddress.toString();
}

// The body as a JSON object, or none when it is not valid UTF-8 JSON or not an object.
std::optional<Json> jsonObject(const QByteArray &body) {
    auto json = parseJson(body);
    if (!json || !json->is_object())
        return std::nullopt;
    return json;
}

// None when the sender presented no certificate, which the TLS setup in start() allows.
std::optional<QString> presentedFingerprint(const HttpRequest &request) {
    if (request.peerCertificate.isNull())
        return std::nullopt;
    return TlsIdentity::fingerprintOfX509(request.peerCertificate);
}

// Failed and cancelled are left out on purpose: a failed item may be uploaded again, so it still
// counts as left and its part file as awaited.
bool isSettled(FileTransferState state) {
    return state == FileTransferState::completed || state == FileTransferState::skipped;
}

// Runs a callback of the application; what it throws is its own business and must not break a transfer.
template <class Callback, class... Args>
void notify(const Callback &callback, const Args &...args) {
    if (!callback)
        return;
    try {
        callback(args...);
    } catch (...) {
        qCDebug(lcPeerTransfer) << "a callback of the application failed:" << currentExceptionText();
    }
}

} // namespace

LanTransferServer::LanTransferServer(Options options, QObject *parent)
    : QObject(parent)
    , m_self(std::move(options.self))
    , m_saveDir(std::move(options.saveDir))
    , m_pin(std::move(options.pin))
    , m_identity(std::move(options.identity))
    , m_preferredPort(options.port)
    , m_decideIncoming(std::move(options.decideIncoming))
    , m_onPeerSeen(std::move(options.onPeerSeen))
    , m_onSession(std::move(options.onSession)) {
    // Joins the common path prefix and binds the handler to this object. The routes are set once,
    // here; start() only opens the port.
    const auto route = [this](const char *method, const char *path,
                              void (LanTransferServer::*handler)(HttpExchange *)) {
        m_http.route(method, QByteArray("/api/localsend/v2/") + path,
                     [this, handler](HttpExchange *exchange) { (this->*handler)(exchange); });
    };
    route("GET", "info", &LanTransferServer::handleInfo);
    route("POST", "register", &LanTransferServer::handleRegister);
    route("POST", "prepare-upload", &LanTransferServer::handlePrepareUpload);
    route("POST", "upload", &LanTransferServer::handleUpload);
    route("POST", "cancel", &LanTransferServer::handleCancel);
    const auto notAvailable = [](HttpExchange *exchange) {
        exchange->respond(
            HttpResponse::json(HttpStatus::notImplemented, {{"error", "reverse download is not available"}}));
    };
    m_http.route("GET", "/api/localsend/v2/prepare-download", notAvailable);
    m_http.route("GET", "/api/localsend/v2/download", notAvailable);
}

LanTransferServer::~LanTransferServer() {
    // This only schedules the deletion of running uploads, which would come too late for a server
    // that is going away now.
    stop();
    // Uploads reach into this object's members when they go, so they go first.
    qDeleteAll(findChildren<IncomingUpload *>(Qt::FindDirectChildrenOnly));
}

void LanTransferServer::start() {
    if (m_http.isListening())
        return;
    if (!QDir().mkpath(m_saveDir))
        throw FileSystemException(QFileDevice::OpenError, m_saveDir, u"cannot create the save folder"_qs);
    if (!m_identity)
        throw std::logic_error("TLS identity is required for HTTPS");
    // Done before the port opens, so no new upload can start on a part file that is just being
    // removed.
    sweepStaleParts();
    QSslConfiguration tls = m_identity->toSecurityContext();
    // Asked, not required: a sender that presents its certificate can be told apart from one that only
    // claims a fingerprint.
    tls.setPeerVerifyMode(QSslSocket::QueryPeer);
    m_http.listen(m_preferredPort, tls);
}

quint16 LanTransferServer::port() const {
    return m_http.port();
}

// A field that is not set leaves its value as it was, and clearPin wins over a new PIN given with
// it. A running upload keeps the save folder it started with.
void LanTransferServer::updateConfig(const ConfigChanges &changes) {
    if (changes.self)
        m_self = *changes.self;
    if (changes.saveDir)
        m_saveDir = *changes.saveDir;
    if (changes.clearPin)
        m_pin.reset();
    else if (changes.pin)
        m_pin = changes.pin;
}

// The uploads are dropped before the connections close; otherwise each would take the close for a
// broken upload and settle as failed. The sessions then go without a report.
void LanTransferServer::stop() {
    for (auto *upload : findChildren<IncomingUpload *>(Qt::FindDirectChildrenOnly))
        upload->drop();
    m_http.close();
    // Iterates over a copy, because forgetSession() removes the id from m_sessionOrder.
    for (const QString &id : QStringList(m_sessionOrder))
        forgetSession(id);
}

Json LanTransferServer::ownAnnouncement() const {
    return encodeAnnouncement(m_self.copyWith({.port = int(port()), .https = true}), false);
}

void LanTransferServer::report(const TransferSession &snapshot) {
    notify(m_onSession, snapshot);
}

// The table changes before the application hears of it. A snapshot whose session is already
// forgotten is still reported.
void LanTransferServer::store(const TransferSession &snapshot) {
    auto found = m_sessions.find(snapshot.sessionId());
    if (found != m_sessions.end())
        found->session = snapshot;
    report(snapshot);
}

// The pointer leads into the table and is lost when the entry is erased. Look the session up again
// by id after anything that may forget sessions, callbacks of the application included.
LanTransferServer::IncomingSession *LanTransferServer::findSession(const QString &sessionId) {
    const auto found = m_sessions.find(sessionId);
    return found == m_sessions.end() ? nullptr : &*found;
}

void LanTransferServer::handleInfo(HttpExchange *exchange) {
    exchange->respond(HttpResponse::json(HttpStatus::ok, ownAnnouncement()));
}

void LanTransferServer::handleRegister(HttpExchange *exchange) {
    exchange->readBody(registerBodyLimit, [this, exchange](QByteArray body) {
        const auto json = jsonObject(body);
        // The peer's address is taken from the connection and handed to the decoder beside the
        // body.
        const auto device = json ? decodeAnnouncement(*json, remoteIp(exchange->request())) : std::nullopt;
        if (!device)
            return exchange->respond(HttpResponse::empty(HttpStatus::badRequest));
        notify(m_onPeerSeen, *device);
        exchange->respond(HttpResponse::json(HttpStatus::ok, ownAnnouncement()));
    });
}

void LanTransferServer::handlePrepareUpload(HttpExchange *exchange) {
    const HttpRequest &request = exchange->request();
    // PIN and limits are checked before the body is read, so a refused offer costs neither its
    // memory nor its parsing.
    if (m_pin && !m_pin->isEmpty() &&
        !m_pinGuard.check(remoteIp(request), request.queryValue(u"pin"_qs), *m_pin))
        return exchange->respond(HttpResponse::empty(HttpStatus::unauthorized));
    if (openSessions() >= m_sessionLimits.total ||
        openSessions(remoteIp(request)) >= m_sessionLimits.perAddress)
        return exchange->respond(HttpResponse::empty(HttpStatus::serviceUnavailable));
    // The offer counts against the limits from here on, while its body is still arriving and while
    // the user decides. Otherwise many offers sent together would all pass the check above.
    m_openOffers.append(exchange);
    exchange->readBody(prepareUploadBodyLimit, [this, exchange](QByteArray body) {
        const auto json = jsonObject(body);
        const auto prepare =
            json ? decodePrepareUploadRequest(*json, remoteIp(exchange->request())) : std::nullopt;
        if (!prepare)
            return exchange->respond(HttpResponse::empty(HttpStatus::badRequest));
        notify(m_onPeerSeen, prepare->info());
        OrderedMap<TransferFileMeta> items;
        try {
            // One unsafe path refuses the whole offer. From here on the items carry the sanitized
            // names, and part file names are computed from these.
            for (const auto &[id, item] : prepare->files())
                items.insert(id, item.copyWith({.fileName = sanitizeRelativePath(item.fileName())}));
        } catch (const UnsafePathException &error) {
            qCDebug(lcPeerTransfer) << "offer refused:" << error.what();
            return exchange->respond(HttpResponse::empty(HttpStatus::badRequest));
        }
        decide(exchange, prepare->info(), items);
    });
}

void LanTransferServer::decide(HttpExchange *exchange, const PeerDevice &sender,
                               const OrderedMap<TransferFileMeta> &items) {
    // The first of the answer, a failure and the time-out settles the request.
    auto settled = std::make_shared<bool>(false);
    // True accepts, false declines and no value means that deciding itself failed, which answers
    // with an internal server error. The guarded pointers cover a decision that arrives after the
    // server or the connection has gone.
    auto settle = [self = QPointer<LanTransferServer>(this), guard = QPointer<HttpExchange>(exchange),
                   settled, sender, items](std::optional<bool> accepted) {
        if (*settled || !self || !guard)
            return;
        *settled = true;
        if (!accepted)
            return guard->respond(HttpResponse::empty(HttpStatus::internalServerError));
        // Settled from a timer or a continuation: nothing may escape to the event loop.
        try {
            self->answerDecision(guard, sender, items, *accepted);
        } catch (...) {
            qCDebug(lcPeerTransfer) << "answering an offer failed:" << currentExceptionText();
            if (guard)
                guard->respond(HttpResponse::empty(HttpStatus::internalServerError));
        }
    };
    // The timer belongs to the exchange, so the offer it holds goes as soon as the request is answered.
    auto *timeout = new QTimer(exchange);
    timeout->setSingleShot(true);
    // An offer nobody answers in time is treated as declined, so the sender hears forbidden rather
    // than an error.
    connect(timeout, &QTimer::timeout, this, [settle] { settle(false); });
    timeout->start(m_decisionTimeout);
    // Without a callback to ask, every offer is declined.
    if (!m_decideIncoming)
        return settle(false);
    try {
        // The fingerprint of the certificate presented in the handshake goes along separately from
        // the one the sender claims about itself. A failure inside the returned task reaches the
        // second handler; one thrown before there is a task reaches the catch below.
        m_decideIncoming(sender, items, presentedFingerprint(exchange->request()))
            .then([settle](bool accepted) { settle(accepted); },
                  [settle](const std::exception &error) {
                      qCDebug(lcPeerTransfer) << "deciding on an offer failed:" << error.what();
                      settle(std::nullopt);
                  });
    } catch (...) {
        qCDebug(lcPeerTransfer) << "deciding on an offer failed:" << currentExceptionText();
        settle(std::nullopt);
    }
}

// Ends in one of three ways: declined with forbidden, texts only with no content, or a new session
// with its tokens and resume offsets. The first two are reported to the application but never
// enter the table, so no upload can refer to them.
void LanTransferServer::answerDecision(HttpExchange *exchange, const PeerDevice &sender,
                                       const OrderedMap<TransferFileMeta> &items, bool accepted) {
    const QDateTime now = QDateTime::currentDateTime();
    TransferSession::Fields fields{.sessionId = secureRandomBase64Url(kSessionIdBytes),
                                   .direction = TransferDirection::receive,
                                   .peer = sender,
                                   .files = items,
                                   .startedAt = now};
    if (!accepted) {
        fields.status = TransferStatus::rejected;
        fields.finishedAt = now;
        report(TransferSession(fields));
        return exchange->respond(HttpResponse::empty(HttpStatus::forbidden));
    }
    // The test for an empty list is needed because all_of is true for an empty range, which would
    // make an offer of nothing look like texts only.
    const bool textOnly = !items.isEmpty() && std::all_of(items.begin(), items.end(), [](const auto &entry) {
        return entry.second.isText();
    });
    OrderedMap<qint64> offsets;
    OrderedMap<QString> tokens;
    QSet<QString> resumedParts;
    for (const auto &[id, item] : items) {
        // A text counts as received with all its bytes once the offer is accepted.
        const bool done = item.isText();
        qint64 held = done ? item.size() : 0;
        if (!done && !textOnly) {
            const QString partPath = resumePartPath(m_saveDir, sender, item);
            const QFileInfo part(partPath);
            // A part file that an upload is writing has no settled length to resume from.
            if (!m_activeParts.contains(partPath) && part.exists() && part.size() > 0 &&
                part.size() < item.size()) {
                // With an item of 1000 bytes, a part file of 400 gives offset 400. An empty part
                // file, or one of 1000 bytes or more, gives none, and handleUpload() would refuse
                // such an offset as well.
                held = part.size();
                offsets.insert(id, held);
                resumedParts.insert(partPath);
            }
        }
        fields.progressByFile.insert(id, FileTransferProgress({.fileId = id,
                                                               .fileName = item.fileName(),
                                                               .totalBytes = item.size(),
                                                               .transferredBytes = held,
                                                               .state = done ? FileTransferState::completed
                                                                             : FileTransferState::pending}));
        // In a mixed offer the texts get tokens too, so a sender that uploads them is not refused.
        if (!textOnly)
            tokens.insert(id, secureRandomBase64Url(kTokenBytes));
    }
    if (textOnly) {
        fields.status = TransferStatus::completed;
        fields.finishedAt = now;
        report(TransferSession(fields));
        return exchange->respond(HttpResponse::empty(HttpStatus::noContent));
    }
    // Has to run before the new session is in the table, or the new session would match its own
    // part files and be ended.
    endSessionsResumedBy(sender, resumedParts);
    fields.status = TransferStatus::transferring;
    const TransferSession session(fields);
    auto *idleTimer = new QTimer(this);
    idleTimer->setSingleShot(true);
    connect(idleTimer, &QTimer::timeout, this, [this, id = session.sessionId()] { endAbandonedSession(id); });
    // Runs from the start, so a session whose sender never uploads anything ends as well.
    idleTimer->start(m_sessionLimits.idleTimeout);
    const auto itemsLeft =
        std::count_if(items.begin(), items.end(), [](const auto &entry) { return !entry.second.isText(); });
    // The session is stored before the application and the sender hear of it, since the sender's
    // first upload looks it up here.
    m_sessions.insert(
        session.sessionId(),
        IncomingSession{session, tokens, {}, idleTimer, 0, itemsLeft, SpeedMeter(m_speedClock)});
    m_sessionOrder.append(session.sessionId());
    report(session);
    exchange->respond(HttpResponse::json(HttpStatus::ok,
                                         encodePrepareUploadResponse(session.sessionId(), tokens, offsets)));
}

void LanTransferServer::handleUpload(HttpExchange *exchange) {
    const HttpRequest &request = exchange->request();
    const QString sessionId = request.queryValue(u"sessionId"_qs);
    const QString fileId = request.queryValue(u"fileId"_qs);
    IncomingSession *incoming = findSession(sessionId);
    const QString *token = incoming ? incoming->tokens.find(fileId) : nullptr;
    // An unknown session, an unknown item and a wrong token all get the same answer; only the log
    // lists the possible reasons.
    if (!token || !pinEquals(request.queryValue(u"token"_qs), *token)) {
        qCDebug(lcPeerTransfer) << "upload refused: no such session, item or token";
        return exchange->respond(HttpResponse::empty(HttpStatus::forbidden));
    }
    const TransferFileMeta *item = incoming->session.files().find(fileId);
    if (!item) {
        qCDebug(lcPeerTransfer) << "upload refused: item" << fileId << "is not in its session";
        return exchange->respond(HttpResponse::empty(HttpStatus::notFound));
    }
    QString partPath = resumePartPath(m_saveDir, incoming->session.peer(), *item);
    // Noted before the checks below, so that cleanupParts() knows the path even if the save folder
    // changes later.
    incoming->partPaths.insert(fileId, partPath);

    const auto header = request.header("X-ZelVan-Offset");
    const Json offsetText = header ? Json(header->toStdString()) : Json();
    const qint64 offset = header ? coerceInteger(&offsetText) : 0;
    const qint64 size = item->size();
    // The offset must equal the length of the part file, as the upload goes on exactly there. For
    // 1000 bytes with 400 held, 0 and 400 pass, while 300 and 1000 are refused. An empty item
    // accepts only 0.
    const bool offsetValid = offset >= 0 && offset <= size && !(size > 0 && offset >= size) &&
                             (offset == 0 || QFileInfo(partPath).size() == offset);
    if (!offsetValid) {
        qCDebug(lcPeerTransfer) << "upload of item" << fileId << "refused: offset" << offset
                                << "does not meet the part file";
        return exchange->respond(HttpResponse::empty(HttpStatus::conflict));
    }
    // cleanupParts() tells the writers of a session by the part before the slash, so this form
    // must stay in step with it.
    const QString uploader = sessionId + u'/' + fileId;
    bool resumable = true;
    if (const auto writer = m_activeParts.constFind(partPath); writer != m_activeParts.cend()) {
        // Two uploads appending to one part file would interleave their bytes. Another item of the same
        // content (equal files in two folders) starts afresh in a part file of its own, which no later
        // offer looks for; the same item twice, or a resume, has to wait for the first writer.
        if (*writer == uploader || offset != 0) {
            qCDebug(lcPeerTransfer) << "upload of item" << fileId
                                    << "refused: its part file is being written";
            return exchange->respond(HttpResponse::empty(HttpStatus::conflict));
        }
        // The random piece goes in before the suffix, so the name still fits the pattern of the
        // weekly sweep.
        partPath.chop(kResumePartSuffix.size());
        partPath += u'.' + secureRandomBase64Url(kTokenBytes) + kResumePartSuffix;
        // Replaces the path noted above. This one cannot be computed again from the item, so the
        // entry is the only way for cleanupParts() to find the file.
        incoming->partPaths.insert(fileId, partPath);
        resumable = false;
    }

    auto *upload = new IncomingUpload(this, exchange,
                                      {sessionId, *item, offset, partPath, m_saveDir, uploader, resumable});
    // By now the constructor has entered the part file as being written and stopped the idle
    // timer.
    upload->start();
}

void LanTransferServer::handleCancel(HttpExchange *exchange) {
    const QString sessionId = exchange->request().queryValue(u"sessionId"_qs);
    if (!m_sessions.contains(sessionId))
        return exchange->respond(HttpResponse::empty(HttpStatus::notFound));
    cancelSession(sessionId);
    exchange->respond(HttpResponse::empty(HttpStatus::ok));
}

void LanTransferServer::cancelSession(const QString &sessionId) {
    IncomingSession *incoming = findSession(sessionId);
    if (!incoming)
        return;
    // The status changes before anything else, because running uploads learn of the cancel by
    // reading it through sessionCancelled().
    incoming->session = incoming->session.copyWith(
        {.status = TransferStatus::cancelled, .finishedAt = QDateTime::currentDateTime()});
    cleanupParts(sessionId, *incoming);
    report(incoming->session);
    // Comes last, because it may erase this very session and leave the pointer above dangling.
    forgetOldFinishedSessions();
}

void LanTransferServer::cleanupParts(const QString &sessionId, IncomingSession &incoming) {
    // Starts from the paths that uploads noted, random names among them, and adds the computed
    // path of each file. The latter covers items not yet uploaded whose part file stems from an
    // earlier offer.
    QSet<QString> paths(incoming.partPaths.cbegin(), incoming.partPaths.cend());
    for (const auto &[id, item] : incoming.session.files()) {
        if (!item.isText())
            paths.insert(resumePartPath(m_saveDir, incoming.session.peer(), item));
    }
    // A part file is shared by every offer of the same item: one that an upload of another session writes,
    // or that another session still waits for, is that session's now.
    for (auto writer = m_activeParts.cbegin(); writer != m_activeParts.cend(); ++writer) {
        if (!writer.value().startsWith(sessionId + u'/'))
            paths.remove(writer.key());
    }
    for (auto other = m_sessions.cbegin(); other != m_sessions.cend() && !paths.isEmpty(); ++other) {
        if (other.key() != sessionId && other->session.status() == TransferStatus::transferring)
            paths.subtract(awaitedParts(*other));
    }
    // Many of these paths never had a file; QFile::remove() then just returns false.
    for (const QString &path : std::as_const(paths))
        QFile::remove(path);
    incoming.partPaths.clear();
}

QSet<QString> LanTransferServer::awaitedParts(const IncomingSession &incoming) const {
    QSet<QString> parts;
    for (const auto &[id, item] : incoming.session.files()) {
        const FileTransferProgress *progress = incoming.session.progressByFile().find(id);
        if (!item.isText() && progress && !isSettled(progress->state()))
            parts.insert(resumePartPath(m_saveDir, incoming.session.peer(), item));
    }
    return parts;
}

void LanTransferServer::endSessionsResumedBy(const PeerDevice &sender, const QSet<QString> &resumedParts) {
    // Senders without a fingerprint cannot be told apart here: two of them would compare as equal,
    // and one could end the other's session.
    if (resumedParts.isEmpty() || sender.fingerprint().isEmpty())
        return;
    // The sender offers again what an earlier session of its own still waits for, and resumes it: that
    // session's upload broke off and nobody will come back to it.
    QStringList abandoned;
    // The ids are gathered first and ended afterwards, since ending a session removes it from the
    // list being walked.
    for (const QString &id : std::as_const(m_sessionOrder)) {
        const auto older = m_sessions.constFind(id);
        if (older->runningUploads == 0 && older->session.status() == TransferStatus::transferring &&
            older->session.peer().fingerprint() == sender.fingerprint() &&
            awaitedParts(*older).intersects(resumedParts))
            abandoned.append(id);
    }
    for (const QString &id : std::as_const(abandoned))
        endAbandonedSession(id);
}

void LanTransferServer::uploadBegan(const QString &sessionId) {
    if (IncomingSession *incoming = findSession(sessionId)) {
        ++incoming->runningUploads;
        incoming->idleTimer->stop();
    }
}

void LanTransferServer::uploadEnded(const QString &sessionId) {
    IncomingSession *incoming = findSession(sessionId);
    // The idle time counts only while no upload runs, so two parallel uploads restart it when the
    // second one ends. For a session that has finished meanwhile the timer fires without effect.
    if (incoming && --incoming->runningUploads == 0)
        incoming->idleTimer->start(m_sessionLimits.idleTimeout);
}

void LanTransferServer::endAbandonedSession(const QString &sessionId) {
    IncomingSession *incoming = findSession(sessionId);
    // The timer may fire for a session that has been completed or cancelled; its final state must
    // not be overwritten.
    if (!incoming || incoming->runningUploads > 0 ||
        incoming->session.status() != TransferStatus::transferring)
        return;
    // Ended and forgotten, so that a late upload is refused before it touches anything: the bytes already
    // received stay for a later offer of the same item (until the weekly sweep).
    const TransferSession ended = incoming->session.copyWith(
        {.status = TransferStatus::cancelled, .finishedAt = QDateTime::currentDateTime()});
    // The snapshot above is a copy, because this erases the entry the pointer leads to.
    forgetSession(sessionId);
    report(ended);
}

void LanTransferServer::forgetSession(const QString &sessionId) {
    const auto found = m_sessions.find(sessionId);
    if (found == m_sessions.end())
        return;
    // Later, since this may run from the timer's own signal.
    if (found->idleTimer)
        found->idleTimer->deleteLater();
    // The id is used once more after the erase, so a caller must not pass a reference to a string
    // inside the entry.
    m_sessions.erase(found);
    m_sessionOrder.removeOne(sessionId);
}

void LanTransferServer::sweepStaleParts() const {
    const QDateTime staleBefore = QDateTime::currentDateTime().addDays(-kStalePartDays);
    const QDir folder(m_saveDir);
    // The names begin with a dot, which hides them on Unix; without the Hidden filter the listing
    // would leave them out there.
    const auto parts = folder.entryInfoList({kResumePartPrefix + u'*' + kResumePartSuffix},
                                            QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &part : parts) {
        if (part.lastModified() < staleBefore)
            QFile::remove(part.filePath());
    }
}

void LanTransferServer::updateFileProgress(const QString &sessionId, const QString &fileId,
                                           FileTransferState state, qint64 transferred,
                                           const FileTransferProgress::Changes &extra) {
    IncomingSession *incoming = findSession(sessionId);
    const FileTransferProgress *entry = incoming ? incoming->session.progressByFile().find(fileId) : nullptr;
    if (!entry)
        return;
    // Adds one when an item leaves the settled states and takes one off when it enters them.
    // Pending to transferring changes nothing and transferring to completed gives minus one. A
    // text settled by the offer but uploaded anyway goes plus one, then minus one, and so comes
    // out even.
    incoming->itemsLeft += qsizetype(isSettled(entry->state())) - qsizetype(isSettled(state));
    // Counted as reported: the first piece of every upload and then ten times a second are plenty for a
    // meter that measures over seconds. A new attempt from the start counts from where the last one stood.
    if (transferred > entry->transferredBytes())
        incoming->speed.addBytes(transferred - entry->transferredBytes());
    OrderedMap<FileTransferProgress> progress = incoming->session.progressByFile();
    progress.insert(fileId, entry->copyWith({.transferredBytes = transferred,
                                             .state = state,
                                             .savedPath = extra.savedPath,
                                             .errorMessage = extra.errorMessage,
                                             .errorKind = extra.errorKind}));
    const double speed = incoming->speed.bytesPerSecond();
    // The time left is worked out from the new progress, not from the snapshot still in the table.
    // With 1000 bytes in all and 400 now transferred, 600 remain at the measured speed.
    TransferSession::Changes changes{
        .progressByFile = progress,
        .speedBytesPerSec = speed,
        .etaSeconds = SpeedMeter::secondsLeft(
            incoming->session.totalBytes() - progress.tally().transferredBytes(), speed)};
    // One cancelled item cancels the whole session, while a failed one leaves its status alone.
    if (state == FileTransferState::cancelled)
        changes.status = TransferStatus::cancelled;
    store(incoming->session.copyWith(changes));
}

void LanTransferServer::completeSessionIfDone(const QString &sessionId) {
    IncomingSession *incoming = findSession(sessionId);
    // A cancelled session stays cancelled, even when its last upload slipped through.
    if (!incoming || incoming->session.status() == TransferStatus::cancelled)
        return;
    // Failed items still count here, so a session with one stays open until the item is sent
    // again, the session is cancelled or its idle timer ends it.
    if (incoming->itemsLeft > 0)
        return;
    store(incoming->session.copyWith(
        {.status = TransferStatus::completed, .finishedAt = QDateTime::currentDateTime()}));
    forgetOldFinishedSessions();
}

// Counts undecided offers together with sessions that are receiving, for one address or, without
// one, for all. An accepted offer has been answered by the next count and drops out of the first
// group, so it is not counted twice.
int LanTransferServer::openSessions(const std::optional<QString> &ip) {
    m_openOffers.removeIf(
        [](const QPointer<HttpExchange> &offer) { return !offer || offer->hasResponded(); });
    const auto receiving =
        std::count_if(m_sessions.cbegin(), m_sessions.cend(), [&ip](const IncomingSession &incoming) {
            return incoming.session.status() == TransferStatus::transferring &&
                   (!ip || incoming.session.peer().ip() == *ip);
        });
    // Relies on the clean-up above, which took out the offers whose connection is gone: each one
    // left is dereferenced.
    const auto offers =
        std::count_if(m_openOffers.cbegin(), m_openOffers.cend(), [&ip](const QPointer<HttpExchange> &offer) {
            return !ip || remoteIp(offer->request()) == *ip;
        });
    return int(receiving + offers);
}

void LanTransferServer::forgetOldFinishedSessions() {
    QStringList finished;
    for (const QString &id : std::as_const(m_sessionOrder)) {
        const auto found = m_sessions.constFind(id);
        if (found != m_sessions.cend() && found->session.status() != TransferStatus::transferring)
            finished.append(id);
    }
    // The list is in the order the sessions were accepted, so with three more than the limit the
    // three oldest go. Sessions still transferring are not touched.
    for (qsizetype i = 0; i < finished.size() - maxFinishedSessions; ++i)
        forgetSession(finished.at(i));
}

// With a hash, equal content maps to the same part file whoever sends it and whatever it is
// called. Without one, sender, name and size have to match. Hashing the key gives a name of fixed
// length without path separators, and lower case keeps two spellings of one hash together. Offers,
// uploads and clean-up must all compute the path here, or they would miss each other's files.
QString LanTransferServer::resumePartPath(const QString &folder, const PeerDevice &sender,
                                          const TransferFileMeta &item) {
    const QString hash = item.sha256().value_or(QString());
    const QString key =
        !hash.isEmpty() ? u"sha256:"_qs + hash.toLower()
                        : sender.fingerprint() + u'|' + item.fileName() + u'|' + QString::number(item.size());
    return QDir(folder).filePath(kResumePartPrefix + Sha256::hexOf(key.toUtf8()) + kResumePartSuffix);
}

} // namespace transfer
