/*
 * Finds other devices on the local network and keeps a list of them. A timer sends the own
 * announcement over UDP; datagrams that arrive are decoded, stored by fingerprint and, when they
 * ask for it, answered by UDP and by an HTTP registration. Peers learnt from HTTP or from probing
 * an address pass through the same store(), which decides what may change an entry. A second timer
 * drops silent peers, and changes go out as a queued signal with the whole list. start() must
 * succeed before anything is sent or received by UDP.
 */
#include "zelvan_transfer/engine/discovery/lan_discovery_service.h"

#include "zelvan_transfer/core/exception_text.h"
#include "zelvan_transfer/core/network/lan_addresses.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"
#include "zelvan_transfer/engine/discovery/discovery_log.h"
#include "zelvan_transfer/engine/http/http_client_task.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <memory>

namespace transfer {

namespace {

constexpr std::chrono::milliseconds kHttpLimit{3'000};
constexpr qint64 kMaxHttpBody = 64 * 1024;
constexpr qint64 kAnswerSpacingMs = 1'000;

QByteArray announcementBytes(const PeerDevice &device, bool announce) {
    return serializeJson(encodeAnnouncement(device, announce));
}

QString ipv4Text(const QHostAddress &address) {
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4).toString() : address.toString();
}

QList<QNetworkInterface> interfacesToJoin() {
    QList<QNetworkInterface> result;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::IsUp))
            continue;
        result.append(interface);
    }
    return result;
}

QList<QHostAddress> rankedBroadcastAddresses() {
    QList<QHostAddress> result;
    for (const LanAddressInfo &info : discoverLanAddresses())
        result.append(info.broadcast());
    return result;
}

// Fills in only the functions that are unset, so a caller can replace one and keep the other
// defaults.
DiscoveryEnvironment withDefaults(DiscoveryEnvironment environment) {
    if (!environment.multicastInterfaces)
        environment.multicastInterfaces = interfacesToJoin;
    if (!environment.broadcastAddresses)
        environment.broadcastAddresses = rankedBroadcastAddresses;
    if (!environment.monotonicMs) {
        // Shared because a std::function must be copyable; its copies then all count from the same
        // start.
        auto clock = std::make_shared<QElapsedTimer>();
        clock->start();
        environment.monotonicMs = [clock] { return clock->elapsed(); };
    }
    return environment;
}

// No proxy, 3 s to connect and 3 s for the whole answer, at most 64 KiB of it.
HttpClientOptions callOptions(bool https) {
    return {.tls = https,
            .connectTimeout = kHttpLimit,
            .answerTimeout = kHttpLimit,
            .maxResponseBody = kMaxHttpBody};
}

// POSTs the own announcement to a peer's register route; the answer is not read and every failure is
// dropped. Runs detached and touches nothing of the service, which may be gone before it ends.
QCoro::Task<void> postRegister(PeerDevice peer, PeerDevice self) {
    // Peer and self are held by value in the coroutine's frame, so they outlast the caller.
    // Everything is caught because no one awaits the task to receive an exception.
    try {
        HttpClient client(peer.ip(), static_cast<quint16>(peer.port()), callOptions(peer.https()));
        HttpClientRequest request{"POST",
                                  "/api/localsend/v2/register",
                                  {{"Content-Type", "application/json; charset=utf-8"}},
                                  announcementBytes(self, false),
                                  nullptr};
        QCoro::Task<HttpClientResponse> answer = sendRequest(client, std::move(request));
        co_await answer;
    } catch (...) {
        qCDebug(lcDiscovery) << "registering with" << peer.ip() << "failed:" << currentExceptionText();
    }
}

} // namespace

// The timers are connected once here and merely started and stopped later, so a restart does not
// double their calls.
LanDiscoveryService::LanDiscoveryService(quint16 port, DiscoveryEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_environment(withDefaults(std::move(environment)))
    , m_announceTimer(new QTimer(this))
    , m_pruneTimer(new QTimer(this)) {
    connect(m_announceTimer, &QTimer::timeout, this, &LanDiscoveryService::announce);
    connect(m_pruneTimer, &QTimer::timeout, this, &LanDiscoveryService::prune);
}

LanDiscoveryService::~LanDiscoveryService() = default;

void LanDiscoveryService::start(const PeerDevice &self) {
    // A second start changes nothing, not even the own device; updateSelf() is the way to change
    // that.
    if (m_running)
        return;
    m_self = self;
    auto *socket = new QUdpSocket(this);
    // Sharing the address lets another program on this machine listen on the same port.
    if (!socket->bind(QHostAddress::AnyIPv4, m_port,
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        // Copied first, since the text can no longer be asked for once the socket is deleted.
        const QString reason = socket->errorString();
        delete socket;
        throw DiscoveryStartError(u"cannot bind UDP port %1: %2"_qs.arg(m_port).arg(reason).toStdString());
    }
    // With a time-to-live of 1, routers do not forward the announcements beyond the local network.
    socket->setSocketOption(QAbstractSocket::MulticastTtlOption, 1);
    for (const QNetworkInterface &interface : m_environment.multicastInterfaces())
        socket->joinMulticastGroup(m_environment.group,
                                   interface); // one interface failing is no reason to stop
    connect(socket, &QUdpSocket::readyRead, this, &LanDiscoveryService::readDatagrams);
    // Set only after the bind has succeeded, so a failed start leaves no socket behind and can be
    // tried again.
    m_socket = socket;

    m_announceTimer->start(m_environment.announceInterval);
    m_pruneTimer->start(m_environment.pruneInterval);
    m_running = true;
    // Comes last because it needs the socket and the own device; without it, peers would hear
    // nothing until the first interval ends.
    announce();
}

void LanDiscoveryService::stop() {
    m_announceTimer->stop();
    m_pruneTimer->stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        // Deleted later because stop() may be reached from the socket's own readyRead handler,
        // which is then still running.
        m_socket->deleteLater();
        m_socket = nullptr;
    }
    // The peers and the own device are kept, so currentPeers() still answers after a stop.
    m_running = false;
}

QList<PeerDevice> LanDiscoveryService::currentPeers() const {
    QList<PeerDevice> peers;
    peers.reserve(m_peers.size());
    for (const Entry &entry : m_peers)
        peers.append(entry.device);
    // Sorted by alias for the reader; devices with equal aliases keep the order in which the
    // container gave them.
    std::stable_sort(peers.begin(), peers.end(),
                     [](const PeerDevice &a, const PeerDevice &b) { return a.alias() < b.alias(); });
    return peers;
}

void LanDiscoveryService::updateSelf(const PeerDevice &self) {
    m_self = self;
    // Spreads the change without waiting for the timer; while stopped, the device is just
    // remembered for later.
    announce();
}

void LanDiscoveryService::announce() {
    if (!m_socket || !m_self)
        return;
    const QByteArray bytes = announcementBytes(*m_self, true);
    // Sent to the group and to each broadcast address, so a network that passes only one of the
    // two still delivers it. A peer may thus get several copies, and mayAnswer() keeps the replies
    // to such copies down.
    m_socket->writeDatagram(bytes, m_environment.group, m_port);
    for (const QHostAddress &broadcast : m_environment.broadcastAddresses())
        m_socket->writeDatagram(bytes, broadcast, m_port);
}

void LanDiscoveryService::readDatagrams() {
    // Reads until nothing is left, as QUdpSocket does not signal again while a datagram is
    // waiting. The socket is tested each time because stop() sets it to null.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        try {
            handleDatagram(datagram);
        } catch (...) {
            // A datagram that breaks its handler is dropped like a malformed one.
            qCDebug(lcDiscovery) << "dropped a datagram from" << datagram.senderAddress() << ":"
                                 << currentExceptionText();
        }
    }
}

void LanDiscoveryService::handleDatagram(const QNetworkDatagram &datagram) {
    if (!m_self || !datagram.isValid())
        return;
    // Malformed UTF-8 is replaced rather than refused, as peers are not all careful about it.
    const QByteArray text = QString::fromUtf8(datagram.data()).toUtf8();
    const std::optional<Json> parsed = parseJson(text);
    if (!parsed || !parsed->is_object())
        return;
    const Json &object = *parsed;
    const QString source = ipv4Text(datagram.senderAddress());
    const std::optional<PeerDevice> device = decodeAnnouncement(object, source);
    // Multicast and broadcast can bring the own announcement back, and the fingerprint gives it
    // away.
    if (!device || device->fingerprint() == m_self->fingerprint())
        return;
    const std::optional<PeerDevice> stored = store(*device);
    const auto flag = object.find("announce");
    // A missing or non-boolean flag counts as no. Answers carry false, so two devices do not
    // answer each other without end. mayAnswer() must stay last because it records the time: a
    // message that wants no answer must not use up the sender's turn.
    if (flag == object.end() || !flag->is_boolean() || !flag->get<bool>() || !mayAnswer(source))
        return;
    answer(datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
    // The stored entry is preferred since it may keep HTTPS where the datagram claimed plain HTTP;
    // the received one serves when nothing was stored.
    postRegister(stored.value_or(*device), *m_self);
}

void LanDiscoveryService::answer(const QHostAddress &address, quint16 port) {
    if (!m_socket || !m_self)
        return;
    const QByteArray bytes = announcementBytes(*m_self, false);
    m_socket->writeDatagram(bytes, address, port);
    // A sender that used another source port may be listening on the common one, so the group gets
    // the answer as well.
    if (port != m_port)
        m_socket->writeDatagram(bytes, m_environment.group, m_port);
}

bool LanDiscoveryService::mayAnswer(const QString &address) {
    const qint64 now = nowMs();
    const auto last = m_lastAnswerMs.constFind(address);
    // A refusal does not renew the time: after an answer at 5000 ms, a request at 5600 is refused
    // and one at 6000 is answered.
    if (last != m_lastAnswerMs.constEnd() && now - *last < kAnswerSpacingMs)
        return false;
    m_lastAnswerMs.insert(address, now);
    return true;
}

void LanDiscoveryService::registerPeerFromHttp(const PeerDevice &device) {
    store(device);
}

// Returns the entry now in force, or nothing for the own device and for a new one when the list is
// full. A plain HTTP message about a known HTTPS device gets the old entry back and does not
// refresh its time.
std::optional<PeerDevice> LanDiscoveryService::store(const PeerDevice &device) {
    if (m_self && device.fingerprint() == m_self->fingerprint())
        return std::nullopt;
    const auto existing = m_peers.constFind(device.fingerprint());
    // The limit applies to new fingerprints only, so known peers can still be updated when the
    // list is full.
    if (existing == m_peers.constEnd() && m_peers.size() >= kMaxPeers)
        return std::nullopt;
    // A device known to speak HTTPS keeps being reached over HTTPS, pinned to its fingerprint: a message
    // that nobody authenticated must not move it to plain HTTP.
    if (existing != m_peers.constEnd() && existing->device.https() && !device.https())
        return existing->device;
    // Once manual, a device stays so; otherwise its next announcement would expose it to prune().
    const bool manual = device.isManual() || (existing != m_peers.constEnd() && existing->device.isManual());
    PeerDevice stored = device.copyWith({.lastSeen = QDateTime::currentDateTime(), .isManual = manual});
    // Two times are kept: lastSeen is the wall clock, while prune() compares the service's own
    // clock, so setting the system time expires nobody by default.
    m_peers.insert(device.fingerprint(), Entry{stored, nowMs()});
    publish();
    return stored;
}

QCoro::Task<std::optional<PeerDevice>> LanDiscoveryService::probeAddress(QString host, quint16 port,
                                                                         bool https) {
    // Copied before the first suspension, because the service may be destroyed while the request
    // runs. The guard beside it turns null in that case.
    const std::optional<PeerDevice> self = m_self;
    QPointer<LanDiscoveryService> guard(this);
    std::optional<PeerDevice> found;
    try {
        HttpClient client(host, port, callOptions(https));
        HttpClientRequest request{"GET", "/api/localsend/v2/info", {}, {}, nullptr};
        QCoro::Task<HttpClientResponse> answer = sendRequest(client, std::move(request));
        const HttpClientResponse response = co_await answer;
        if (response.status != 200)
            co_return std::nullopt;
        const std::optional<Json> object = parseJson(response.body);
        if (!object || !object->is_object())
            co_return std::nullopt;
        found = decodeAnnouncement(*object, host);
        // Over HTTPS the answer counts only from the holder of the certificate it claims.
        if (!found || (https && found->fingerprint().toLower() != client.peerFingerprint()))
            co_return std::nullopt;
    } catch (const std::exception &error) {
        qCDebug(lcDiscovery) << "probing" << host << "failed:" << error.what();
        co_return std::nullopt;
    } catch (...) {
        qCDebug(lcDiscovery) << "probing" << host << "failed";
        co_return std::nullopt;
    }
    // The address, port and scheme that just worked replace those the device states about itself.
    PeerDevice device = found->copyWith({.ip = host, .port = int(port), .https = https, .isManual = true});
    // Without the service the device is still returned, just not stored. When store() gives
    // nothing, the probed values stand.
    if (guard) {
        if (const auto stored = guard->store(device))
            device = *stored;
    }
    // Lets the found device learn of this one; there is nothing to send when no own device had
    // been set.
    if (self)
        postRegister(device, *self);
    co_return device;
}

void LanDiscoveryService::prune() {
    const qint64 now = nowMs();
    // An entry this old no longer holds back an answer, so dropping it changes nothing and keeps
    // the table from growing.
    for (auto it = m_lastAnswerMs.begin(); it != m_lastAnswerMs.end();)
        it = now - it.value() >= kAnswerSpacingMs ? m_lastAnswerMs.erase(it) : std::next(it);
    bool removed = false;
    for (auto it = m_peers.begin(); it != m_peers.end();) {
        if (!it->device.isManual() && now - it->seenAtMs > kPeerLifetime.count()) {
            // erase() already returns the next entry, so a further step here would skip one.
            it = m_peers.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        publish();
}

void LanDiscoveryService::publish() {
    // The list is taken now but emitted from the event loop, so a receiver cannot call back into
    // the service halfway through a change. With this object as context, a call still waiting is
    // dropped when the service is destroyed.
    QMetaObject::invokeMethod(
        this, [this, peers = currentPeers()] { Q_EMIT peersChanged(peers); }, Qt::QueuedConnection);
}

qint64 LanDiscoveryService::nowMs() const {
    return m_environment.monotonicMs();
}

} // namespace transfer
