/*
 * Checks how the addresses of network interfaces are ranked for use on the local network. A table
 * pins interfaceTier, where a lower number is better, and a hand-made interface list pins the
 * order, scores and broadcast addresses that rankLanAddresses returns. The last test asks for the
 * machine's own addresses, so it checks their properties instead of exact values.
 */
#include "zelvan_transfer/core/network/lan_addresses.h"

#include <QTest>

using namespace transfer;

namespace {

QNetworkAddressEntry entry(const QString &ip, const QString &broadcast = {}) {
    QNetworkAddressEntry result;
    result.setIp(QHostAddress(ip));
    // Without a broadcast argument the entry keeps none, which is how the ranking test gets an
    // address with no broadcast of its own.
    if (!broadcast.isEmpty())
        result.setBroadcast(QHostAddress(broadcast));
    return result;
}

} // namespace

class TestLanAddresses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tierOfName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tier");
        // Near misses pin the matching: en0 gives 0 but ens33 and eno1 give 1, envpn gives 1
        // although it contains vpn, and the two vEthernet rows give 5 and 8, so the text in
        // brackets counts.
        const std::pair<const char16_t *, int> rows[] = {
            {u"Ethernet", 0},
            {u"Wi-Fi", 0},
            {u"WLAN", 0},
            {u"en0", 0},
            {u"wifi0", 0},
            {u"ens33", 1},
            {u"以太网", 1},
            {u"以太网 2", 1},
            {u"LAN-Verbindung", 1},
            {u"envpn", 1},
            {u"vEthernet (Default Switch)", 5},
            {u"eno1", 1},
            {u"docker0", 8},
            {u"br-bridge", 8},
            {u"VirtualBox Host-Only vboxnet0", 8},
            {u"VMware Network Adapter VMnet8", 8},
            {u"vEthernet (Hyper-V)", 8},
            {u"utun3", 10},
            {u"tun0", 10},
            {u"TAP-Windows", 10},
            {u"Tailscale", 10},
            {u"zt0", 10},
            {u"wg0", 10},
            {u"ppp0", 10},
            {u"rmnet_data0", 10},
            {u"wwan0", 10},
            {u"something", 5},
            {u"", 5},
        };
        for (const auto &[name, tier] : rows)
            QTest::newRow(QString::fromUtf16(name).toUtf8().constData()) << QString::fromUtf16(name) << tier;
    }
    void tierOfName() {
        QFETCH(QString, name);
        QFETCH(int, tier);
        QCOMPARE(interfaceTier(name), tier);
    }

    void addressesRankBestFirst() {
        // A score is more than the name's tier: the Default Switch name has tier 5 in the table
        // above, yet its address must score 8 and sort behind the two plain 5s. The IPv6 and
        // loopback entries are dropped while their interfaces keep their IPv4 address.
        const QList<LanAddressInfo> ranked = rankLanAddresses({
            {u"vEthernet (Default Switch)"_qs, {entry(u"172.20.0.1"_qs, u"172.20.15.255"_qs)}},
            {u"Wi-Fi"_qs, {entry(u"fe80::1"_qs), entry(u"192.168.1.23"_qs, u"192.168.1.255"_qs)}},
            {u"以太网"_qs, {entry(u"10.0.0.5"_qs)}},
            {u"Ethernet"_qs, {entry(u"10.0.0.6"_qs, u"10.0.0.255"_qs), entry(u"127.0.0.1"_qs)}},
            {u"something"_qs, {entry(u"10.1.0.7"_qs)}},
            {u"other"_qs, {entry(u"10.1.0.8"_qs)}},
        });
        QStringList order;
        QList<int> scores;
        for (const LanAddressInfo &info : ranked) {
            order << info.address().toString();
            scores << info.score();
        }
        QCOMPARE(order, (QStringList{u"192.168.1.23"_qs, u"10.0.0.6"_qs, u"10.0.0.5"_qs, u"10.1.0.7"_qs,
                                     u"10.1.0.8"_qs, u"172.20.0.1"_qs}));
        QCOMPARE(scores, (QList<int>{0, 0, 1, 5, 5, 8}));
        QCOMPARE(ranked.at(0).broadcast(), QHostAddress(u"192.168.1.255"_qs));
        QCOMPARE(ranked.at(2).broadcast(), QHostAddress(QHostAddress::Broadcast));
    }

    void onlyLoopbackAndIpv6GiveNothing() {
        QVERIFY(
            rankLanAddresses({{u"lo"_qs, {entry(u"127.0.0.1"_qs)}}, {u"eth0"_qs, {entry(u"2001:db8::5"_qs)}}})
                .isEmpty());
        // The result depends on the machine, and an empty list passes too.
        for (const LanAddressInfo &info : discoverLanAddresses())
            QVERIFY(!info.address().isLoopback() &&
                    info.address().protocol() == QAbstractSocket::IPv4Protocol);
    }
};

QTEST_GUILESS_MAIN(TestLanAddresses)
#include "test_lan_addresses.moc"
