#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include "zelvan_transfer/core/protocol/localsend_codec.h"
#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"
#include "zelvan_transfer/engine/http/http_client_task.h"
#include "zelvan_transfer/engine/http/io_thread.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QUrl>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

namespace transfer {

namespace {

constexpr qint64 kAloneFromBytes = 8 * 1024 * 1024;
constexpr qint64 kHashUpToBytes = 32 * 1024 * 1024;
constexpr qsizetype kGroupSize = 3;
constexpr qint64 kMaxPrepareAnswer = 8 * 1024 * 1024;
constexpr qint64 kMaxUploadAnswer = 64 * 1024;
constexpr std::chrono::milliseconds kProgressInterval{100};
constexpr std::chrono::milliseconds kCancelCallLimit{10'000};

class ClientCancelledException : public TransferError {
public:
    ClientCancelledException()
        : TransferError(FailureKind::cancelled, "ClientCancelledException: send cancelled") {}
};

QString textOf(const std::exception &error) {
    return QString::fromStdString(error.what());
}

QByteArray queryPair(const char *name, const QString &value) {
    return QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
}

// Removes a cancel listener when the send leaves the phase it guards, however it leaves it.
class ListenerGuard {
public:
    ListenerGuard(CancelToken &token, CancelToken::Listener listener)
        : m_token(token)
        , m_id(token.addListener(std::move(listener))) {}
    ~ListenerGuard() { m_token.removeListener(m_id); }
    ListenerGuard(const ListenerGuard &) = delete;
    ListenerGuard &operator=(const ListenerGuard &) = delete;

private:
    CancelToken &m_token;
    CancelToken::ListenerId m_id;
};

// Hashing reads whole files, so it runs on a few workers of its own: a folder of thousands of files
// never holds more files open than there are workers, and the event loop keeps moving meanwhile. The
// workers end with the application object, so none outlives the loops it reports to: a hash then
// running gives up at its next block, and one not yet started gives up at once.
std::mutex g_hashWorkersMutex;
QThreadPool *g_hashWorkers = nullptr;
bool g_hashWorkersStopped = false;
// Read by running hashes between two blocks.
std::atomic<bool> g_hashWorkersStopping = false;

void stopHashWorkers() {
    g_hashWorkersStopping = true;
    QThreadPool *workers = nullptr;
    {
        const std::lock_guard lock(g_hashWorkersMutex);
        g_hashWorkersStopped = true;
        workers = std::exchange(g_hashWorkers, nullptr);
    }
    // Waits for the hashes already handed over; each of them ends at its next block.
    delete workers;
}

void startHashJob(std::function<void()> job) {
    const std::lock_guard lock(g_hashWorkersMutex);
    if (g_hashWorkersStopped)
        return;
    if (!g_hashWorkers) {
        g_hashWorkers = new QThreadPool;
        g_hashWorkers->setMaxThreadCount(4);
        qAddPostRoutine(&stopHashWorkers);
    }
    g_hashWorkers->start(std::move(job));
}

bool wantsHash(const TransferFileMeta &item) {
    return !item.isText() && !item.sha256() && item.size() <= kHashUpToBytes && item.localPath() &&
           !item.localPath()->isEmpty();
}

// The hashes of one send, shared with the workers that compute them.
struct HashBatch {
    QList<std::optional<QString>> hashes;
    QList<QString> errors;
    qsizetype left = 0;
    // Set when the send is cancelled: the hashes are no longer needed.
    std::atomic<bool> abandoned = false;
};

// Gives every small file its SHA-256 so the receiver can check it. A file that cannot be read fails the
// whole send: it would otherwise go out unchecked, or not at all, behind the user's back. A cancelled send
// stops hashing and fails here too; the caller sees that it was cancelled.
QCoro::Task<QList<TransferFileMeta>> withSha256IfSmall(QList<TransferFileMeta> items,
                                                       std::shared_ptr<CancelToken> token) {
    QList<qsizetype> jobs;
    for (qsizetype index = 0; index < items.size(); ++index)
        if (wantsHash(items.at(index)))
            jobs.append(index);
    if (jobs.isEmpty())
        co_return items;

    auto batch = std::make_shared<HashBatch>();
    batch->hashes.resize(items.size());
    batch->errors.resize(items.size());
    batch->left = jobs.size();
    ListenerGuard listener(*token, [batch] { batch->abandoned = true; });
    Completion<std::shared_ptr<HashBatch>> hashed([&](std::function<void(std::shared_ptr<HashBatch>)> done) {
        const LoopRoute loop = currentLoop();
        for (const qsizetype index : jobs) {
            startHashJob([loop, batch, done, index, path = *items.at(index).localPath()] {
                std::optional<QString> hex;
                QString error;
                try {
                    hex = Sha256::hexOfFile(path,
                                            [&batch] { return batch->abandoned || g_hashWorkersStopping; });
                } catch (const std::exception &failure) {
                    error = textOf(failure);
                }
                loop.post([batch, done, index, hex, error] {
                    batch->hashes[index] = hex;
                    batch->errors[index] = error;
                    if (--batch->left == 0)
                        done(batch);
                });
            });
        }
    });
    const std::shared_ptr<HashBatch> results = co_await hashed;
    for (const qsizetype index : jobs) {
        const TransferFileMeta &item = items.at(index);
        // Only the system's words say why the file could not be read.
        if (!results->hashes.at(index))
            throw TransferStateError(FailureKind::unknown, u"cannot read "_qs + item.fileName() + u": "_qs +
                                                               results->errors.at(index));
        items[index] = item.copyWith({.sha256 = results->hashes.at(index)});
    }
    co_return items;
}

// Where the connections of one send go and how: TLS pinned to the fingerprint the peer announced, this
// device's certificate presented. A peer that claims HTTPS without a fingerprint is refused rather than
// trusted blindly.
struct PeerEndpoint {
    QString host;
    quint16 port = 0;
    HttpClientOptions options;
};

PeerEndpoint endpointOf(const PeerDevice &target, const std::optional<ClientCertificate> &identity) {
    const QString fingerprint = target.fingerprint().trimmed().toLower();
    if (target.https() && fingerprint.isEmpty())
        throw TransferCertificateException(u"the peer announced no certificate fingerprint"_qs);
    HttpClientOptions options{.tls = target.https(),
                              .pinnedFingerprint = target.https() ? fingerprint : QString()};
    if (identity && target.https()) {
        options.localCertificate = identity->certificate;
        options.localKey = identity->key;
    }
    return {target.ip(), static_cast<quint16>(target.port()), options};
}

HttpClientOptions withLimits(HttpClientOptions options, std::chrono::milliseconds connect,
                             std::chrono::milliseconds answer, qint64 maxBody) {
    options.connectTimeout = connect;
    options.answerTimeout = answer;
    options.maxResponseBody = maxBody;
    return options;
}

// Clients of the uploads of one send, kept between uploads so that small files do not each pay for a
// connection and a handshake. Every one is pinned to the same fingerprint.
class UploadClients {
public:
    explicit UploadClients(HttpClientOptions options, PeerEndpoint endpoint)
        : m_endpoint(std::move(endpoint))
        , m_options(std::move(options)) {}

    std::unique_ptr<HttpClient> take() {
        if (m_idle.empty())
            return std::make_unique<HttpClient>(m_endpoint.host, m_endpoint.port, m_options);
        std::unique_ptr<HttpClient> client = std::move(m_idle.back());
        m_idle.pop_back();
        return client;
    }

    void give(std::unique_ptr<HttpClient> client) { m_idle.push_back(std::move(client)); }

private:
    PeerEndpoint m_endpoint;
    HttpClientOptions m_options;
    std::vector<std::unique_ptr<HttpClient>> m_idle;
};

// The session snapshot of one send and every change to it, each change emitted as a new snapshot.
class OutgoingSession {
public:
    using FileChanges = QList<std::pair<QString, FileTransferProgress::Changes>>;

    OutgoingSession(const PeerDevice &target, const QList<TransferFileMeta> &items,
                    std::function<void(const TransferSession &)> onUpdate)
        : m_session(initial(target, items))
        , m_total(m_session.totalBytes())
        , m_onUpdate(std::move(onUpdate)) {}

    // Changes several items in one new snapshot: a send of thousands of small files would otherwise copy
    // its whole progress map once per item and per change.
    void setFiles(const FileChanges &changes) {
        OrderedMap<FileTransferProgress> map = m_session.progressByFile();
        for (const auto &[id, change] : changes) {
            const FileTransferProgress *progress = map.find(id);
            if (!progress)
                continue;
            const FileTransferProgress changed = progress->copyWith(change);
            m_transferred += changed.transferredBytes() - progress->transferredBytes();
            map.insert(id, changed);
        }
        m_session = m_session.copyWith({.progressByFile = map});
    }

    void change(const TransferSession::Changes &changes) { m_session = m_session.copyWith(changes); }

    void publish() const {
        if (m_onUpdate)
            m_onUpdate(m_session);
    }

    TransferSession end(TransferStatus status, std::optional<QString> error = std::nullopt,
                        FailureKind kind = FailureKind::unknown) {
        change({.status = status,
                .finishedAt = QDateTime::currentDateTime(),
                .errorMessage = error,
                .errorKind = kind});
        publish();
        return m_session;
    }

    // One upload moved bytes: the item's count, and the speed of the whole session. A report that
    // changes nothing (the end of a file whose only block was already reported) is not published again.
    void reportBytes(const QString &id, qint64 transferred, double rate) {
        const FileTransferProgress *progress = m_session.progressByFile().find(id);
        if (!progress ||
            (progress->transferredBytes() == transferred &&
             progress->state() == FileTransferState::transferring && m_session.speedBytesPerSec() == rate))
            return;
        setFiles({{id, {.transferredBytes = transferred, .state = FileTransferState::transferring}}});
        TransferSession::Changes changes{.speedBytesPerSec = rate};
        if (rate > 0)
            changes.etaSeconds =
                static_cast<qint64>(std::ceil(static_cast<double>(m_total - m_transferred) / rate));
        change(changes);
        publish();
    }

private:
    static TransferSession initial(const PeerDevice &target, const QList<TransferFileMeta> &items) {
        OrderedMap<TransferFileMeta> files;
        OrderedMap<FileTransferProgress> progress;
        for (const TransferFileMeta &item : items) {
            files.insert(item.id(), item);
            progress.insert(item.id(), FileTransferProgress({.fileId = item.id(),
                                                             .fileName = item.fileName(),
                                                             .totalBytes = item.size()}));
        }
        return TransferSession({.sessionId = {},
                                .direction = TransferDirection::send,
                                .peer = target,
                                .status = TransferStatus::waitingAccept,
                                .files = files,
                                .progressByFile = progress,
                                .startedAt = QDateTime::currentDateTime()});
    }

    TransferSession m_session;
    qint64 m_total;
    qint64 m_transferred = 0;
    std::function<void(const TransferSession &)> m_onUpdate;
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

struct UploadOutcome {
    enum class Kind { done, failed, cancelled } kind = Kind::done;
    QString error;
    FailureKind failure = FailureKind::unknown;
};

// What the uploads of one send share.
struct SendContext {
    std::shared_ptr<CancelToken> token;
    UploadClients clients;
    OutgoingSession &session;
    SpeedMeter meter;
    QString sessionId;
};

QCoro::Task<UploadOutcome> uploadOne(SendContext &context, TransferFileMeta item, qint64 offset,
                                     QString fileToken) {
    try {
        if (item.isText())
            co_return UploadOutcome{};
        if (!item.localPath() || item.localPath()->isEmpty())
            throw TransferStateError(FailureKind::fileMissing,
                                     u"missing localPath for "_qs + item.fileName());

        auto sent = std::make_shared<qint64>(0);
        auto sinceReport = std::make_shared<std::optional<QElapsedTimer>>();
        auto onBlock = [&context, id = item.id(), offset, sent, sinceReport](qint64 count) {
            *sent += count;
            context.meter.addBytes(count);
            if (*sinceReport && (*sinceReport)->elapsed() < kProgressInterval.count())
                return;
            sinceReport->emplace().start();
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
        context.clients.give(std::move(client));
        if (response.status != 200)
            throw TransferStateError(failureKindOfStatus(response.status),
                                     u"upload failed with HTTP "_qs + QString::number(response.status));
        context.session.reportBytes(item.id(), item.size(), context.meter.bytesPerSecond());
        co_return UploadOutcome{};
    } catch (const ClientCancelledException &error) {
        co_return UploadOutcome{UploadOutcome::Kind::cancelled, textOf(error), error.kind()};
    } catch (const std::exception &error) {
        const QString text = dynamic_cast<const TlsHandshakeException *>(&error)
                                 ? textOf(TransferCertificateException(textOf(error)))
                                 : textOf(error);
        co_return UploadOutcome{UploadOutcome::Kind::failed, text, failureKindOf(error)};
    }
}

// Files of 8 MiB or more go alone; smaller ones travel three at a time, in the order given.
QList<QList<TransferFileMeta>> planGroups(const QList<TransferFileMeta> &accepted) {
    QList<QList<TransferFileMeta>> groups;
    QList<TransferFileMeta> pending;
    for (const TransferFileMeta &item : accepted) {
        if (item.size() >= kAloneFromBytes) {
            if (!pending.isEmpty())
                groups.append(std::exchange(pending, {}));
            groups.append({item});
            continue;
        }
        pending.append(item);
        if (pending.size() == kGroupSize)
            groups.append(std::exchange(pending, {}));
    }
    if (!pending.isEmpty())
        groups.append(pending);
    return groups;
}

// Tells the receiver that the send was cancelled; the answer and any failure are ignored.
QCoro::Task<void> postCancel(PeerEndpoint endpoint, QString sessionId) {
    try {
        HttpClient client(endpoint.host, endpoint.port,
                          withLimits(endpoint.options, kCancelCallLimit, kCancelCallLimit, kMaxUploadAnswer));
        HttpClientRequest request{
            "POST", "/api/localsend/v2/cancel?" + queryPair("sessionId", sessionId), {}, {}, nullptr};
        QCoro::Task<HttpClientResponse> answered = sendRequest(client, std::move(request));
        co_await answered;
    } catch (...) {
    }
}

} // namespace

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
    const std::shared_ptr<CancelToken> token =
        arguments.cancelToken ? arguments.cancelToken : std::make_shared<CancelToken>();
    const PeerEndpoint endpoint = endpointOf(arguments.target, m_identity);
    const LanTransferTimeouts timeouts = m_timeouts;
    QCoro::Task<QList<TransferFileMeta>> hashing = withSha256IfSmall(arguments.files, token);
    std::optional<QList<TransferFileMeta>> hashed;
    try {
        hashed = co_await hashing;
    } catch (const TransferStateError &) {
        // A file that cannot be read is no failure to report once the user asked to stop.
        if (!token->isCancelled())
            throw;
    }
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
        ListenerGuard listener(*token, [&client] { client.abort(); });
        if (token->isCancelled())
            co_return session.end(TransferStatus::cancelled);
        QByteArray target = "/api/localsend/v2/prepare-upload";
        // The PIN travels only inside TLS.
        if (arguments.pin && !arguments.pin->isEmpty() && endpoint.options.tls)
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
            if (dynamic_cast<const TlsHandshakeException *>(&error))
                throw TransferCertificateException(textOf(error));
            if (token->isCancelled())
                co_return session.end(TransferStatus::cancelled);
            throw;
        }
    }

    switch (answer.status) {
    case 200:
        break;
    case 204: {
        // The receiver asks for no upload, which is right for texts only: a file it never received must
        // not count as delivered.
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
            co_return session.end(TransferStatus::failed, unsent, FailureKind::peerProtocol);
        co_return session.end(TransferStatus::completed);
    }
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

    QList<TransferFileMeta> uploads;
    QHash<QString, qint64> offsets;
    OutgoingSession::FileChanges answered;
    for (const TransferFileMeta &item : items) {
        if (!accepted->files().contains(item.id())) {
            answered.append({item.id(), {.state = FileTransferState::skipped}});
            continue;
        }
        const qint64 *offered = accepted->resumeOffsets().find(item.id());
        const qint64 offset = offered && *offered >= 1 && *offered < item.size() ? *offered : 0;
        offsets.insert(item.id(), offset);
        answered.append({item.id(), {.transferredBytes = offset}});
        uploads.append(item);
    }
    session.setFiles(answered);
    context.sessionId = accepted->sessionId();
    session.change({.sessionId = accepted->sessionId(), .status = TransferStatus::transferring});
    session.publish();

    bool cancelled = false;
    bool failed = false;
    for (const QList<TransferFileMeta> &group : planGroups(uploads)) {
        if (token->isCancelled()) {
            cancelled = true;
            break;
        }
        std::vector<QCoro::Task<UploadOutcome>> running;
        for (const TransferFileMeta &item : group)
            running.push_back(
                uploadOne(context, item, offsets.value(item.id()), *accepted->files().find(item.id())));
        QList<UploadOutcome> outcomes;
        for (QCoro::Task<UploadOutcome> &upload : running)
            outcomes.append(co_await upload);
        OutgoingSession::FileChanges results;
        for (qsizetype index = 0; index < group.size(); ++index) {
            const TransferFileMeta &item = group.at(index);
            const UploadOutcome &outcome = outcomes.at(index);
            if (outcome.kind == UploadOutcome::Kind::done) {
                results.append({item.id(),
                                {.transferredBytes = item.size(),
                                 .state = FileTransferState::completed,
                                 .savedPath = item.localPath()}});
            } else if (outcome.kind == UploadOutcome::Kind::cancelled || token->isCancelled()) {
                cancelled = true;
                results.append({item.id(),
                                {.state = FileTransferState::cancelled,
                                 .errorMessage = outcome.error,
                                 .errorKind = outcome.failure}});
            } else {
                failed = true;
                results.append({item.id(),
                                {.state = FileTransferState::failed,
                                 .errorMessage = outcome.error,
                                 .errorKind = outcome.failure}});
            }
        }
        session.setFiles(results);
        session.publish();
        if (cancelled || failed)
            break;
    }

    if (cancelled) {
        postCancel(endpoint, accepted->sessionId());
        co_return session.end(TransferStatus::cancelled);
    }
    co_return session.end(failed ? TransferStatus::failed : TransferStatus::completed);
}

} // namespace transfer
