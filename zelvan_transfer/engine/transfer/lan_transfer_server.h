#pragma once

#include "zelvan_transfer/core/models/ordered_map.h"
#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/security/pin_guard.h"
#include "zelvan_transfer/core/security/tls_identity.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"
#include "zelvan_transfer/engine/http/http_server.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace transfer {

class IncomingUpload;

// The device's receiver of the peer protocol over HTTPS: tells peers who this device is, asks the
// application about each incoming transfer, hands out a session and upload tokens, stores the uploaded
// items and lets a peer cancel. It decides nothing about the user's wishes: the three callbacks do.
class LanTransferServer : public QObject {
    Q_OBJECT

public:
    // Asked once per valid prepare-upload request, with the sender (its address as `ip`), the items with
    // their names made safe, and the fingerprint of the certificate the sender presented in the TLS
    // handshake (none when it presented none). Only `true` accepts; waited for at most the decision
    // time-out; a failing task ends the request with 500.
    using DecideIncoming =
        std::function<QCoro::Task<bool>(const PeerDevice &sender, const OrderedMap<TransferFileMeta> &items,
                                        const std::optional<QString> &presentedFingerprint)>;
    using OnPeerSeen = std::function<void(const PeerDevice &device)>;
    using OnSession = std::function<void(const TransferSession &snapshot)>;

    struct Options {
        DecideIncoming decideIncoming;
        std::optional<TlsIdentity> identity;
        OnPeerSeen onPeerSeen;
        OnSession onSession;
        std::optional<QString> pin; // absent or empty: no PIN asked
        quint16 port = 53317;
        QString saveDir;
        PeerDevice self;
    };

    struct ConfigChanges {
        std::optional<PeerDevice> self;
        std::optional<QString> saveDir;
        std::optional<QString> pin;
        bool clearPin = false;
    };

    static constexpr std::chrono::milliseconds defaultDecisionTimeout{60'000};
    static constexpr qint64 registerBodyLimit = 64 * 1024;
    static constexpr qint64 prepareUploadBodyLimit = 8 * 1024 * 1024;
    // Sessions still receiving at once, together with offers still being read or waiting for their answer;
    // a prepare-upload beyond this is answered 503 without asking.
    static constexpr int maxTransferringSessions = 64;
    // The same, counted for one sender address, so that one device cannot hold every place.
    static constexpr int maxSessionsPerAddress = 8;
    // An accepted session with no upload running and none begun for this long ends as cancelled.
    static constexpr std::chrono::milliseconds defaultSessionIdleTimeout{120'000};
    struct SessionLimits {
        int total = maxTransferringSessions;
        int perAddress = maxSessionsPerAddress;
        std::chrono::milliseconds idleTimeout = defaultSessionIdleTimeout;
    };
    // Finished sessions kept for a late cancel; the oldest are forgotten beyond this.
    static constexpr int maxFinishedSessions = 256;

    explicit LanTransferServer(Options options, QObject *parent = nullptr);
    ~LanTransferServer() override;

    // Creates the save folder, removes resume parts untouched for a week, and listens on every IPv4 address,
    // on the configured port or a free one when that cannot be bound. Does nothing when already listening.
    // Throws FileSystemException when the save folder cannot be made, std::logic_error "TLS identity is
    // required for HTTPS" without an identity, and std::runtime_error when no port can be bound.
    void start();
    // The listening port, 0 when not listening.
    quint16 port() const;
    void updateConfig(const ConfigChanges &changes);
    // Marks the session cancelled (whatever its status), deletes its part files but those that another
    // session writes or still waits for, and reports the snapshot. Unknown ids do nothing.
    void cancelSession(const QString &sessionId);
    // Stops listening, cuts open connections and forgets every session. Part files stay for resuming.
    void stop();

    const QString &saveDir() const { return m_saveDir; }
    void setDecisionTimeout(std::chrono::milliseconds timeout) { m_decisionTimeout = timeout; }
    void setSessionLimits(const SessionLimits &limits) { m_sessionLimits = limits; }
    void setHttpLimits(const HttpServerLimits &limits) { m_http.setLimits(limits); }
    // The clock that times the lock-out of PIN guessers.
    void setPinClock(MonotonicClock clock) { m_pinGuard = PinGuard(std::move(clock)); }
    // The clock that times the speed of the sessions accepted from now on.
    void setSpeedClock(MonotonicClock clock) { m_speedClock = std::move(clock); }

    // The part file that holds the received bytes of an item between attempts, in the given folder.
    static QString resumePartPath(const QString &folder, const PeerDevice &sender,
                                  const TransferFileMeta &item);

private:
    friend class IncomingUpload;

    struct IncomingSession {
        TransferSession session;
        OrderedMap<QString> tokens;
        QHash<QString, QString> partPaths;
        // Runs while no upload of the session does; ends the session when it fires. A child of the server.
        QPointer<QTimer> idleTimer;
        int runningUploads = 0;
        // Items neither completed nor skipped: the session is complete when none is left.
        qsizetype itemsLeft = 0;
        // The rate of the whole session, over all its uploads: many small files each end long before a
        // meter of their own would measure anything.
        SpeedMeter speed;
    };

    void handleInfo(HttpExchange *exchange);
    void handleRegister(HttpExchange *exchange);
    void handlePrepareUpload(HttpExchange *exchange);
    void decide(HttpExchange *exchange, const PeerDevice &sender, const OrderedMap<TransferFileMeta> &items);
    void answerDecision(HttpExchange *exchange, const PeerDevice &sender,
                        const OrderedMap<TransferFileMeta> &items, bool accepted);
    void handleUpload(HttpExchange *exchange);
    void handleCancel(HttpExchange *exchange);

    void report(const TransferSession &snapshot);
    IncomingSession *findSession(const QString &sessionId);
    // Reports the item's new state and count, with the session's rate and time left.
    void updateFileProgress(const QString &sessionId, const QString &fileId, FileTransferState state,
                            qint64 transferred, const FileTransferProgress::Changes &extra = {});
    void completeSessionIfDone(const QString &sessionId);
    void store(const TransferSession &snapshot);
    // Deletes the session's part files, but for those another session writes or waits for.
    void cleanupParts(const QString &sessionId, IncomingSession &incoming);
    // The part files of the session's items that are neither completed nor skipped.
    QSet<QString> awaitedParts(const IncomingSession &incoming) const;
    void endSessionsResumedBy(const PeerDevice &sender, const QSet<QString> &resumedParts);
    void uploadBegan(const QString &sessionId);
    void uploadEnded(const QString &sessionId);
    // Ends a session whose sender went away (no upload running) as cancelled, and forgets it; its part
    // files stay for a later offer of the same items.
    void endAbandonedSession(const QString &sessionId);
    void sweepStaleParts() const;
    void forgetOldFinishedSessions();
    void forgetSession(const QString &sessionId);
    // Sessions still receiving and offers not answered yet; only those from `ip` when one is given.
    int openSessions(const std::optional<QString> &ip = std::nullopt);
    Json ownAnnouncement() const;

    HttpServer m_http;
    PeerDevice m_self;
    QString m_saveDir;
    std::optional<QString> m_pin;
    std::optional<TlsIdentity> m_identity;
    quint16 m_preferredPort;
    DecideIncoming m_decideIncoming;
    OnPeerSeen m_onPeerSeen;
    OnSession m_onSession;
    std::chrono::milliseconds m_decisionTimeout = defaultDecisionTimeout;
    SessionLimits m_sessionLimits;
    PinGuard m_pinGuard;
    MonotonicClock m_speedClock = systemMonotonicClock();
    QHash<QString, IncomingSession> m_sessions;
    QStringList m_sessionOrder; // ids in the order they were accepted
    // Prepare-upload requests not answered yet; each holds an offer that can be large.
    QList<QPointer<HttpExchange>> m_openOffers;
    // Part files being written, each with the upload (session id / item id) that writes it.
    QHash<QString, QString> m_activeParts;
};

} // namespace transfer
