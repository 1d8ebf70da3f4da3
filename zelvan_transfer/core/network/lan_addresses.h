#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkAddressEntry>
#include <QString>

namespace transfer {

// One IPv4 address of this machine with the broadcast address of its network, ranked by how likely other
// devices of the LAN reach it (lower is better).
class LanAddressInfo {
public:
    LanAddressInfo(QHostAddress address, QHostAddress broadcast, int score)
        : m_address(std::move(address))
        , m_broadcast(std::move(broadcast))
        , m_score(score) {}

    const QHostAddress &address() const { return m_address; }
    // 255.255.255.255 when the platform reports none.
    const QHostAddress &broadcast() const { return m_broadcast; }
    int score() const { return m_score; }

private:
    QHostAddress m_address;
    QHostAddress m_broadcast;
    int m_score;
};

// One network interface as the ranking sees it: the name people know it by and its addresses.
struct LanInterface {
    QString name;
    QList<QNetworkAddressEntry> entries;
};

// 0 for Ethernet and Wi-Fi names, 1 for other wired names, 5 for unknown ones, 8 for virtual machine and
// container adapters, 10 for tunnels, VPNs and mobile data.
int interfaceTier(const QString &name);

// The IPv4, non-loopback addresses of the interfaces, best first; equal scores keep the given order.
QList<LanAddressInfo> rankLanAddresses(const QList<LanInterface> &interfaces);

// The machine's addresses, listed afresh at every call (loopback interfaces and link-local addresses left
// out), ranked by rankLanAddresses.
QList<LanAddressInfo> discoverLanAddresses();

} // namespace transfer
