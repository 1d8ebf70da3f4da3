/*
 * Brings the transfer engine up, keeps it in step with the settings and takes it down again.
 * Starting loads the stored settings and history, then the TLS identity, then runs the receiving
 * server and discovery, whose callbacks feed peers and sessions back into the coordinator. A
 * settings change goes to memory first, then to the running server and discovery, and last through
 * a queue to the file. Coroutines hold a QPointer to the coordinator and test it after a wait
 * before they touch members, because the coordinator may be destroyed meanwhile. Shutdown sets a
 * flag that a start still waiting for its identity obeys.
 */
#include "zelvan_ondrix/app/transfer_coordinator.h"

#include "zelvan_ondrix/app/app_log.h"
#include "zelvan_ondrix/app/detached_task.h"
#include "zelvan_ondrix/app/peer_list.h"
#include "zelvan_ondrix/app/persisted_state.h"
#include "zelvan_ondrix/app/snapshot_pacer.h"
#include "zelvan_ondrix/platform/platform_bridge.h"
#include "zelvan_ondrix/platform/transfer_foreground_service.h"
#include "zelvan_ondrix/services/host_services.h"
#include "zelvan_transfer/core/models/own_device.h"
#include "zelvan_transfer/core/pairing/share_target.h"
#include "zelvan_transfer/core/protocol/json_value.h"
#include "zelvan_transfer/core/security/data_protection.h"
#include "zelvan_transfer/engine/discovery/lan_discovery_service.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_server.h"
#include "zelvan_transfer/engine/web_drop/web_drop_server.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSysInfo>
#include <algorithm>
#include <exception>

namespace ondrix {

using namespace transfer;

namespace {

// Cuts one trailing ".local", which is six characters: "studio.local" becomes "studio". The
// comparison is case-sensitive, so "studio.LOCAL" stays as it is.
QString withoutLocalSuffix(QString name) {
    if (name.endsWith(u".local"))
        name.chop(6);
    return name;
}

ClientCertificate clientIdentityOf(const TlsIdentity &identity) {
    const QSslConfiguration context = identity.toSecurityContext();
    return {context.localCertificate(), context.privateKey()};
}

// An already finished refusal in the shape of a task, so that the server's decision callback can
// return the same type whether or not the coordinator still exists.
QCoro::Task<bool> declined() {
    co_return false;
}

} // namespace

TransferCoordinator::TransferCoordinator(HostServices &services, QObject *parent)
    : TransferCoordinator(services, Options{}, parent) {}

// The host name is read from m_options because `options` has been moved from by then; this relies
// on m_options being declared before m_hostName. The client made here carries no certificate, and
// start() replaces it once the identity is loaded.
TransferCoordinator::TransferCoordinator(HostServices &services, Options options, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_options(std::move(options))
    , m_foregroundService(std::make_unique<TransferForegroundService>())
    , m_settings(std::make_shared<TransferSettings>())
    , m_history(std::make_shared<QList<TransferHistoryRecord>>())
    , m_hostName(m_options.hostName.isEmpty() ? QSysInfo::machineHostName() : m_options.hostName)
    , m_incomingSnapshots(
          std::make_unique<SnapshotPacer>([this](const TransferSession &session) { upsertSession(session); }))
    , m_client(std::make_shared<LanTransferClient>()) {
    // Only empty options get a default, so whatever the caller supplied stays. After this block
    // the three can be used without a null test.
    if (!m_options.listLanAddresses)
        m_options.listLanAddresses = discoverLanAddresses;
    if (!m_options.dataProtection)
        m_options.dataProtection = std::make_shared<UserDataProtection>();
    if (!m_options.makeDiscovery)
        m_options.makeDiscovery = [](quint16 port) { return std::make_unique<LanDiscoveryService>(port); };
}

// A QPointer is cleared only in ~QObject, so the engine's callbacks still find the coordinator
// while these resets run. The waiting requests are moved out of the list before they are answered,
// so code that runs on an answer sees an empty list.
TransferCoordinator::~TransferCoordinator() {
    // The engine goes first, while every member is still whole: whatever it reports on its way out still
    // reaches a complete coordinator.
    m_webDropServer.reset();
    m_discovery.reset();
    m_server.reset();
    // The server may still wait on answers that nobody can give any more.
    for (const IncomingRequest &pending : std::exchange(m_pendingRequests, {}))
        pending.request.decision().complete(false);
}

QString TransferCoordinator::deviceAlias() const {
    return m_settings->alias().isEmpty() ? m_hostName : m_settings->alias();
}

QString TransferCoordinator::saveDir() const {
    return m_settings->saveDir().isEmpty() ? m_services.defaultSaveDir() : m_settings->saveDir();
}

// The fingerprint is empty until start() has stored the identity, so a description that others are
// to see must be made after that.
PeerDevice TransferCoordinator::makeSelf(const QString &ip, int port) const {
    return describeOwnDevice(m_tlsIdentity ? m_tlsIdentity->fingerprint() : QString(), deviceAlias(), ip,
                             port);
}

// When no settings can be loaded, the defaults stay. The loaded values are assigned into the
// existing objects, not to the pointers, because queued writes share those objects.
void TransferCoordinator::loadPersisted() {
    if (std::optional<TransferSettings> loaded =
            loadSettingsFile(m_services.settingsFile().file(), *m_options.dataProtection))
        *m_settings = std::move(*loaded);
    *m_history = loadHistoryFile(m_services.historyFile().file());
}

// The order matters: the settings supply the port, PIN, alias and save folder, and the identity
// supplies the fingerprint, so both must be there before the server is built. A failure is not
// thrown to the caller but kept in m_startError.
QCoro::Task<> TransferCoordinator::start() {
    const QPointer<TransferCoordinator> alive(this);
    if (m_started)
        co_return;
    // Set before the first wait, so that a second call made while the identity is loading returns
    // at once and does not build a second server.
    m_started = true;
    m_hostName = withoutLocalSuffix(m_hostName);
    loadPersisted();
    try {
        // Named first: GCC 12 destroys some temporaries of a co_await expression twice.
        auto loading = TlsIdentity::loadOrGenerate(m_services.dataDir() + u"/tls"_qs);
        // Kept in the frame until the coordinator is known to be still there.
        TlsIdentity identity = co_await loading;
        // The coordinator may have been destroyed or shut down during the wait. Going on after a
        // shutdown would open a server that nothing stops again, since shutdown() does its work
        // only once.
        if (!alive || m_isShutdown)
            co_return;
        m_tlsIdentity = std::move(identity);
        // Sends present the device's own certificate, so that receivers can check who claims to send.
        m_client = std::make_shared<LanTransferClient>(clientIdentityOf(*m_tlsIdentity));
        m_lanAddresses = m_options.listLanAddresses();
        // The list is ranked, so its first address is the one to announce; without any LAN address
        // the device describes itself by the loopback address.
        const QString ip =
            m_lanAddresses.isEmpty() ? u"127.0.0.1"_qs : m_lanAddresses.first().address().toString();
        const QString folder = saveDir();
        if (!QDir().mkpath(folder))
            throw std::runtime_error("cannot create the save folder " + folder.toStdString());

        auto server = std::make_unique<LanTransferServer>(LanTransferServer::Options{
            .decideIncoming =
                [alive](const PeerDevice &peer, const OrderedMap<TransferFileMeta> &files,
                        const std::optional<QString> &presentedFingerprint) {
                    // The server may call back late, so each callback tests the pointer first.
                    // Without a coordinator a request is refused, while seen peers and snapshots
                    // are dropped.
                    return alive ? alive->decideIncoming(peer, files, presentedFingerprint) : declined();
                },
            .identity = m_tlsIdentity,
            .onPeerSeen =
                [alive](const PeerDevice &peer) {
                    if (alive)
                        alive->registerSeenPeer(peer);
                },
            .onSession =
                [alive](const TransferSession &session) {
                    if (alive)
                        alive->m_incomingSnapshots->offer(session);
                },
            .pin = m_settings->requirePin() ? std::optional(m_settings->pin()) : std::nullopt,
            .port = quint16(m_settings->port()),
            .saveDir = folder,
            .self = makeSelf(ip, m_settings->port()),
        });
        // decideIncoming() times its list entry with the same value, so the entry on the screen
        // and the server's wait end at about the same time.
        server->setDecisionTimeout(m_options.decisionTimeout);
        if (m_options.speedClock)
            server->setSpeedClock(m_options.speedClock);
        server->start();
        m_server = std::move(server);
        // The description given to the server before it started named the configured port. If that
        // was 5000 and the server had to take 5001, this one says 5001, and the server gets it
        // before discovery announces it.
        m_selfDevice = makeSelf(ip, m_server->port());
        m_server->updateConfig({.self = *m_selfDevice});

        // Discovery listens on the configured port even when the server had to take another one; its
        // announcements carry the server's real port.
        if ((m_discovery = m_options.makeDiscovery(quint16(m_settings->port())))) {
            // Connected before start(), so that a list reported during the start is not missed.
            // The connection is kept because shutdown() cuts it before it stops discovery.
            m_peersSubscription = connect(m_discovery.get(), &LanDiscoveryService::peersChanged, this,
                                          &TransferCoordinator::applyPeerList);
            m_discovery->start(*m_selfDevice);
        }
        m_startError.reset();
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        m_startError = ReportedFailure{QString::fromUtf8(error.what()), transfer::failureKindOf(error)};
        qCDebug(lcOndrixApp) << "transfer start failed:" << error.what();
    }
    if (alive)
        Q_EMIT changed();
}

// Replaces the whole list, so an entry that probeAndAddPeer() appended stays only if discovery
// reports that peer too.
void TransferCoordinator::applyPeerList(const QList<PeerDevice> &peers) {
    m_peers = peersForDisplay(peers, *m_settings);
    Q_EMIT changed();
}

void TransferCoordinator::registerSeenPeer(const PeerDevice &peer) {
    if (m_discovery)
        m_discovery->registerPeerFromHttp(annotatePeer(peer, *m_settings));
}

// Nothing here waits: the work is done by the time the call returns, and the task exists only for
// the caller to await.
QCoro::Task<> TransferCoordinator::refreshDiscovery() {
    m_lanAddresses = m_options.listLanAddresses();
    if (m_discovery)
        m_discovery->announce();
    Q_EMIT changed();
    co_return;
}

// Gives nothing when the text is no share target, discovery is not running, the probe fails or
// finds nobody, or the device found is not the one the link names. The text is taken by value
// because a coroutine keeps its own copy of such a parameter across the wait.
QCoro::Task<std::optional<PeerDevice>> TransferCoordinator::probeAndAddPeer(QString text) {
    const QPointer<TransferCoordinator> alive(this);
    const std::optional<ShareTarget> target = parseShareTarget(text);
    if (!target || !m_discovery)
        co_return std::nullopt;
    std::optional<PeerDevice> found;
    try {
        auto probing = m_discovery->probeAddress(target->ip(), quint16(target->port()), target->https());
        found = co_await probing;
    } catch (const std::exception &error) {
        qCDebug(lcOndrixApp) << "probe failed:" << error.what();
    }
    if (!alive || !found)
        co_return std::nullopt;
    // A pairing link names the device it was made for: another device at that address is not it.
    if (!target->admits(*found))
        co_return std::nullopt;
    // One entry per device: a peer that discovery already lists is replaced, not shown twice.
    const PeerDevice marked = annotatePeer(*found, *m_settings);
    const auto same = std::find_if(m_peers.begin(), m_peers.end(), [&](const PeerDevice &peer) {
        // The fingerprint identifies a device, not its address: a peer that moved from one address
        // to another updates its entry.
        return peer.fingerprint() == marked.fingerprint();
    });
    if (same != m_peers.end())
        *same = marked;
    else
        m_peers.append(marked);
    Q_EMIT changed();
    co_return found;
}

// Everything up to the file write happens before the first wait, so a caller that does not await
// the task still finds the new settings in force when the call returns. A failed write surfaces in
// the task, with the new settings still in memory.
QCoro::Task<> TransferCoordinator::updateSettings(TransferSettings settings) {
    const QPointer<TransferCoordinator> alive(this);
    *m_settings = std::move(settings);
    if (m_selfDevice) {
        // Only the alias is replaced; the address, the server's real port and the fingerprint from
        // start() are carried over.
        m_selfDevice = m_selfDevice->copyWith({.alias = deviceAlias()});
        if (m_server)
            m_server->updateConfig(
                {.self = *m_selfDevice,
                 .pin = m_settings->requirePin() ? std::optional(m_settings->pin()) : std::nullopt,
                 .clearPin = !m_settings->requirePin()});
        if (m_discovery)
            m_discovery->updateSelf(*m_selfDevice);
    }
    if (m_server)
        m_server->updateConfig({.saveDir = saveDir()});
    co_await persistSettings();
    if (alive)
        Q_EMIT changed();
}

QCoro::Task<> TransferCoordinator::persistSettings() {
    // The job reads the settings when it starts, so that every write carries the settings of its moment.
    // It holds its own references: a queued write still runs after the coordinator is gone.
    HostServices &services = m_services;
    // Captures no `this`, only shared pointers and the host services, which must therefore outlive
    // the queue's jobs. If a second change arrives while the first write is still queued, both
    // writes carry the second change.
    auto job = [&services, settings = m_settings, protection = m_options.dataProtection]() -> QCoro::Task<> {
        const QString text = QString::fromUtf8(serializeJson(settings->toJson(*protection)));
        co_await services.settingsFile().writeText(text);
    };
    auto writing = services.settingsQueue().run(std::move(job));
    co_await writing;
}

QCoro::Task<> TransferCoordinator::toggleTrustPeer(PeerDevice peer) {
    const QPointer<TransferCoordinator> alive(this);
    auto updating = updateSettings(m_settings->trustedFingerprints().contains(peer.fingerprint())
                                       ? withoutTrustedFingerprint(*m_settings, peer.fingerprint())
                                       : withTrustedPeer(*m_settings, peer));
    co_await updating;
    if (!alive)
        co_return;
    // The marks in the list were worked out from the earlier settings, so each entry is annotated
    // anew before the screens are told.
    for (PeerDevice &listed : m_peers)
        listed = annotatePeer(listed, *m_settings);
    Q_EMIT changed();
}

QCoro::Task<> TransferCoordinator::removeTrustedFingerprint(QString fingerprint) {
    auto updating = updateSettings(withoutTrustedFingerprint(*m_settings, fingerprint));
    co_await updating;
}

void TransferCoordinator::dispose() {
    // Listeners go first: the shutdown's own notifications reach nobody.
    disconnect(this, &TransferCoordinator::changed, nullptr, nullptr);
    // The task runs up to its first real wait before detach() gets it, so discovery and the server
    // have been told to stop when dispose() returns.
    detach(shutdown(), "shutting the transfer engine down");
}

// Only the first call does the work; a later one returns at once, without waiting for the first to
// finish or reporting its failure.
QCoro::Task<> TransferCoordinator::shutdown() {
    if (m_isShutdown)
        co_return;
    m_isShutdown = true;
    const QPointer<TransferCoordinator> alive(this);
    // Every step runs even when one fails; the first failure is reported at the end.
    std::exception_ptr firstError;
    // Must be called from inside a catch block, as std::current_exception() is empty elsewhere.
    const auto keepFirstError = [&firstError] {
        if (!firstError)
            firstError = std::current_exception();
    };
    const auto awaitStep = [&keepFirstError](QCoro::Task<> step) -> QCoro::Task<> {
        try {
            co_await step;
        } catch (...) {
            keepFirstError();
        }
    };
    // Cut first, so that a peer list reported while discovery stops no longer changes m_peers.
    disconnect(m_peersSubscription);
    try {
        if (m_discovery)
            m_discovery->stop();
    } catch (...) {
        keepFirstError();
    }
    try {
        if (m_server)
            m_server->stop();
    } catch (...) {
        keepFirstError();
    }
    // Cleared after the server has stopped, so that snapshots it offered while stopping are
    // dropped as well.
    m_incomingSnapshots->clear();
    co_await awaitStep(stopWebDrop());
    // The foreground service belongs to the coordinator and may have gone with it during the wait
    // before. The two steps after it are static calls and run either way.
    if (alive)
        co_await awaitStep(m_foregroundService->shutdown());
    co_await awaitStep(PlatformBridge::releaseMulticastLock());
    co_await awaitStep(PlatformBridge::dismissTransferIsland());
    if (firstError)
        std::rethrow_exception(firstError);
}

} // namespace ondrix
