#pragma once

#include "zelvan_transfer/core/models/peer_device.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QNetworkDatagram;
class QTimer;
class QUdpSocket;

namespace transfer {

// What the discovery service reaches of the network. The defaults are the real ones; tests point the
// service at a private network namespace and drive its clock.
struct DiscoveryEnvironment {
    QHostAddress group{QStringLiteral("224.0.0.167")};
    // Interfaces on which the group is joined: by default every interface that is up and not a loopback.
    std::function<QList<QNetworkInterface>()> multicastInterfaces;
    // Broadcast addresses that announcements also go to, best LAN address first: by default those of the
    // ranked LAN addresses, listed afresh for every announcement.
    std::function<QList<QHostAddress>()> broadcastAddresses;
    // Monotonic milliseconds; peers fall silent and answers are spaced by this clock.
    std::function<qint64()> monotonicMs;
    std::chrono::milliseconds announceInterval{10'000};
    std::chrono::milliseconds pruneInterval{5'000};
};

class DiscoveryStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Finds the other devices of the LAN and keeps the table of peers: announces the own device by UDP
// multicast and broadcast, answers announcements by UDP and by an HTTP register call, accepts devices
// learnt over HTTP or by probing a typed address, and forgets devices that fell silent. Every change of
// the table is published as the whole list through peersChanged, on a later turn of the event loop.
class LanDiscoveryService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPeerLifetime{45'000};
    static constexpr int kMaxPeers = 256;

    explicit LanDiscoveryService(quint16 port, DiscoveryEnvironment environment = {},
                                 QObject *parent = nullptr);
    ~LanDiscoveryService() override;

    quint16 port() const { return m_port; }
    bool isRunning() const { return m_running; }

    // Binds the UDP port, joins the group, starts the timers and sends the first announcement. Does
    // nothing while running; throws DiscoveryStartError when the port cannot be bound.
    void start(const PeerDevice &self);
    // Closes the socket and stops the timers; the table and the own device stay for a later start.
    void stop();

    QList<PeerDevice> currentPeers() const;
    void updateSelf(const PeerDevice &self);
    void announce();
    void registerPeerFromHttp(const PeerDevice &device);
    // Asks host:port for its device information and registers the device as one added by hand.
    QCoro::Task<std::optional<PeerDevice>> probeAddress(QString host, quint16 port, bool https);

Q_SIGNALS:
    void peersChanged(const QList<PeerDevice> &peers);

private:
    struct Entry {
        PeerDevice device;
        qint64 seenAtMs;
    };

    void readDatagrams();
    void handleDatagram(const QNetworkDatagram &datagram);
    void answer(const QHostAddress &address, quint16 port);
    bool mayAnswer(const QString &address);
    std::optional<PeerDevice> store(const PeerDevice &device);
    void prune();
    void publish();
    qint64 nowMs() const;

    quint16 m_port;
    DiscoveryEnvironment m_environment;
    QHash<QString, Entry> m_peers;
    QHash<QString, qint64> m_lastAnswerMs;
    std::optional<PeerDevice> m_self;
    QUdpSocket *m_socket = nullptr;
    QTimer *m_announceTimer;
    QTimer *m_pruneTimer;
    bool m_running = false;
};

} // namespace transfer
