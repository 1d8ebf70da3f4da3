#pragma once

#include "zelvan_ondrix/app/receive_outcome_notice.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/pending_incoming_request.h"
#include "zelvan_transfer/core/models/transfer_history_record.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/models/transfer_settings.h"
#include "zelvan_transfer/core/network/lan_addresses.h"
#include "zelvan_transfer/core/security/tls_identity.h"
#include "zelvan_transfer/core/transfer/cancel_token.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_server.h"
#include "zelvan_transfer/engine/transfer/multi_target_send.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace transfer {
class DataProtection;
class LanDiscoveryService;
class LanTransferClient;
class WebDropServer;
} // namespace transfer

namespace ondrix {

class HostServices;
class SnapshotPacer;
class TransferForegroundService;

// How one send runs: its cancel token (a new one when none is given), whether a completed send takes its
// items off the staging list, and who else sees its snapshots.
struct SendOptions {
    std::shared_ptr<transfer::CancelToken> cancelToken;
    bool clearStagedOnSuccess = false;
    std::function<void(const transfer::TransferSession &)> onProgress;
};

// An incoming request that waits for the user. `id` names it, so that an answer reaches the request it
// was shown for even when another one came first or this one expired meanwhile.
struct IncomingRequest {
    QString id;
    transfer::PendingIncomingRequest request;
};

// The one object between the screens and the transfer engine: it owns the engine's receiving server,
// discovery service, sending client and Web Drop server, keeps every list the screens show, persists the
// settings and the history, and emits `changed` once after each change. Every operation runs on the one
// event loop; asynchronous operations check after each wait that the coordinator still exists.
class TransferCoordinator : public QObject {
    Q_OBJECT

public:
    // What tests replace; the defaults are the machine's own.
    struct Options {
        // Lists the ranked LAN addresses (the machine's interfaces by default).
        std::function<QList<transfer::LanAddressInfo>()> listLanAddresses;
        // Makes the discovery service for the configured port (multicast on the machine's interfaces by
        // default); a test hands one that stays on the loopback interface, or none to run without discovery.
        std::function<std::unique_ptr<transfer::LanDiscoveryService>(quint16 port)> makeDiscovery;
        // How long the server waits for the user's answer before it declines.
        std::chrono::milliseconds decisionTimeout = transfer::LanTransferServer::defaultDecisionTimeout;
        // Times the speed of incoming transfers; the machine's monotonic clock when none is given.
        transfer::MonotonicClock speedClock;
        // Seals the receive PIN inside "settings.json"; the user's own protection by default.
        std::shared_ptr<const transfer::DataProtection> dataProtection;
        // The machine's host name; empty means the platform's.
        QString hostName;
    };

    static constexpr int historyLimit = 200;
    static constexpr int stagingLimit = 500;
    static constexpr int webDropActivityLimit = 200;

    explicit TransferCoordinator(HostServices &services, QObject *parent = nullptr);
    TransferCoordinator(HostServices &services, Options options, QObject *parent = nullptr);
    ~TransferCoordinator() override;

    // State read by the screens.
    HostServices &services() const { return m_services; }
    const transfer::TransferSettings &settings() const { return *m_settings; }
    const QList<transfer::PeerDevice> &peers() const { return m_peers; }
    const QList<transfer::LanAddressInfo> &lanAddresses() const { return m_lanAddresses; }
    const std::optional<transfer::PeerDevice> &selfDevice() const { return m_selfDevice; }
    const std::optional<transfer::TlsIdentity> &tlsIdentity() const { return m_tlsIdentity; }
    const std::optional<ReportedFailure> &startError() const { return m_startError; }
    const QList<transfer::TransferFileMeta> &stagedItems() const { return m_stagedItems; }
    const QList<transfer::TransferSession> &activeSessions() const { return m_activeSessions; }
    const QList<transfer::MultiTargetSendBatch> &broadcasts() const { return m_broadcasts; }
    const QList<transfer::TransferHistoryRecord> &history() const { return *m_history; }
    const QList<IncomingRequest> &pendingRequests() const { return m_pendingRequests; }
    const IncomingRequest *pendingIncoming() const;
    QHash<QString, QString> &peerPins() { return m_peerPins; }
    const std::optional<QString> &lastReceivedText() const { return m_lastReceivedText; }
    int receivedTextSeq() const { return m_receivedTextSeq; }
    const std::optional<ReceiveOutcomeNotice> &receiveOutcome() const { return m_receiveOutcome; }
    int receiveOutcomeSeq() const { return m_receiveOutcomeSeq; }
    const QString &hostName() const { return m_hostName; }
    bool isShutdown() const { return m_isShutdown; }
    const transfer::WebDropServer *webDropServer() const { return m_webDropServer.get(); }
    const QStringList &webDropActivity() const { return m_webDropActivity; }
    QString deviceAlias() const;

    // Start, peers, settings and shutdown.
    QCoro::Task<> start();
    QCoro::Task<> refreshDiscovery();
    QCoro::Task<std::optional<transfer::PeerDevice>> probeAndAddPeer(QString text);
    QCoro::Task<> updateSettings(transfer::TransferSettings settings);
    QCoro::Task<> toggleTrustPeer(transfer::PeerDevice peer);
    QCoro::Task<> removeTrustedFingerprint(QString fingerprint);
    QCoro::Task<> shutdown();
    // Shuts down without waiting and tells nobody of any later change.
    void dispose();

    // Incoming requests, sessions and history.
    // Answers the request `requestId`; an unknown (answered or expired) id changes nothing.
    void respondToIncoming(const QString &requestId, bool accept, bool trust = false);
    void cancelSession(const QString &sessionId);
    void clearHistory();
    void dismissReceiveOutcome();

    // Staging, sending and Web Drop.
    QCoro::Task<> addFilesFromPaths(QStringList paths);
    void addTextItem(const QString &text);
    void removeStagedItem(const QString &id);
    void clearStagedItems();
    QCoro::Task<transfer::TransferSession> sendStagedToPeer(transfer::PeerDevice peer,
                                                            std::optional<QString> pin);
    QCoro::Task<transfer::TransferSession> sendItemsToPeer(transfer::PeerDevice peer,
                                                           QList<transfer::TransferFileMeta> items,
                                                           std::optional<QString> pin,
                                                           SendOptions options = {});
    QCoro::Task<transfer::MultiTargetSendBatch> sendStagedToPeers(QList<transfer::PeerDevice> peers);
    QCoro::Task<transfer::MultiTargetSendBatch> sendItemsToPeers(QList<transfer::PeerDevice> peers,
                                                                 QList<transfer::TransferFileMeta> items);
    QCoro::Task<> startWebDrop(transfer::WebDropMode mode, std::optional<QString> pin);
    QCoro::Task<> stopWebDrop();

    // The session callback of the server and of every send: each snapshot of a transfer in either direction.
    void upsertSession(const transfer::TransferSession &session);

Q_SIGNALS:
    void changed();
    // Something waits for the person: a request to answer, or a received text to read.
    void attentionNeeded();

private:
    // Start, peers and settings.
    transfer::PeerDevice makeSelf(const QString &ip, int port) const;
    void loadPersisted();
    QCoro::Task<> persistSettings();
    void applyPeerList(const QList<transfer::PeerDevice> &peers);
    void registerSeenPeer(const transfer::PeerDevice &peer);
    QString saveDir() const;

    // Incoming side.
    QCoro::Task<bool> decideIncoming(transfer::PeerDevice peer,
                                     transfer::OrderedMap<transfer::TransferFileMeta> files,
                                     std::optional<QString> presentedFingerprint);
    // Removes the request and gives its answer; false when it was no longer pending.
    bool settleIncoming(const QString &requestId, bool accept);
    void recordSessionHistory(const transfer::TransferSession &session);
    void insertHistory(transfer::TransferHistoryRecord record);
    void persistHistory();
    void publishReceiveOutcome(ReceiveOutcomeNotice::Fields fields);
    void syncForegroundService();

    // Outgoing side.
    void removeStagedItems(const QSet<QString> &ids);
    void upsertBroadcast(const transfer::MultiTargetSendBatch &batch);
    void onWebDropFile(const QString &savedPath, qint64 size);
    void onWebDropText(const QString &text);
    void recordWebHistory(const QString &primaryName, const QString &savedPath, qint64 totalBytes,
                          std::optional<QString> textPreview = std::nullopt);
    void addWebDropActivity(QString line);

    HostServices &m_services;
    Options m_options;
    std::unique_ptr<TransferForegroundService> m_foregroundService;
    // Shared with the queued settings writes, which read the settings when they start.
    std::shared_ptr<transfer::TransferSettings> m_settings;
    QList<transfer::PeerDevice> m_peers;
    QList<transfer::LanAddressInfo> m_lanAddresses;
    std::optional<transfer::PeerDevice> m_selfDevice;
    std::optional<transfer::TlsIdentity> m_tlsIdentity;
    std::optional<ReportedFailure> m_startError;
    QList<transfer::TransferFileMeta> m_stagedItems;
    QList<transfer::TransferSession> m_activeSessions;
    QList<transfer::MultiTargetSendBatch> m_broadcasts;
    QHash<QString, std::shared_ptr<transfer::CancelToken>> m_cancelTokens;
    // Shared with the queued history writes, which read the history when they start.
    std::shared_ptr<QList<transfer::TransferHistoryRecord>> m_history;
    QSet<QString> m_recordedTerminalKeys;
    QList<IncomingRequest> m_pendingRequests;
    quint64 m_nextRequestNumber = 1;
    QHash<QString, QString> m_peerPins;
    std::optional<QString> m_lastReceivedText;
    int m_receivedTextSeq = 0;
    std::optional<ReceiveOutcomeNotice> m_receiveOutcome;
    int m_receiveOutcomeSeq = 0;
    QString m_hostName;
    bool m_isShutdown = false;
    bool m_started = false;
    // The server's snapshots on their way to upsertSession.
    std::unique_ptr<SnapshotPacer> m_incomingSnapshots;
    std::unique_ptr<transfer::LanTransferServer> m_server;
    std::unique_ptr<transfer::LanDiscoveryService> m_discovery;
    QMetaObject::Connection m_peersSubscription;
    // Shared with the sends in flight, which keep it while they run.
    std::shared_ptr<const transfer::LanTransferClient> m_client;
    std::unique_ptr<transfer::WebDropServer> m_webDropServer;
    QStringList m_webDropActivity;
};

} // namespace ondrix
