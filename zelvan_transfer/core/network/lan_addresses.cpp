/*
 * Lists the machine's IPv4 addresses and sorts them by how promising they look for reaching the
 * LAN. discoverLanAddresses gathers the interfaces from Qt and hands them to rankLanAddresses,
 * which itself asks the system nothing and so works on any given list. Each address is scored by
 * the tier of its interface name plus a penalty for its last byte, and the lowest score comes
 * first.
 */
#include "zelvan_transfer/core/network/lan_addresses.h"

#include <QNetworkInterface>
#include <algorithm>
#include <array>

namespace transfer {

namespace {

enum class Match { Starts, Contains };

struct TierRule {
    Match match;
    std::initializer_list<const char16_t *> texts;
    int tier;
};

// The first rule that matches the lower-cased name decides.
const std::array<TierRule, 7> &tierRules() {
    // Narrow rules must stand before wider ones: "en0" gets 0 from the first rule, while "en5"
    // misses it and gets 1 from "en" in the second. The texts must be lower case, since
    // interfaceTier lowers the name before comparing.
    static const std::array<TierRule, 7> rules{{
        {Match::Starts, {u"en0", u"wlan", u"eth", u"wi-fi", u"wifi"}, 0},
        {Match::Starts, {u"en", u"lan", u"以太网"}, 1},
        {Match::Contains, {u"bridge", u"docker", u"vbox", u"vmware", u"vmnet", u"hyper-v"}, 8},
        {Match::Contains, {u"utun", u"awdl", u"vpn", u"tun", u"tap", u"tailscale"}, 10},
        {Match::Starts, {u"zt", u"wg"}, 10},
        {Match::Contains, {u"ppp"}, 10},
        {Match::Starts, {u"rmnet", u"ccmni", u"pdp", u"wwan"}, 10},
    }};
    return rules;
}

// Lies between the wired names and the virtual adapters, so an unfamiliar name is still preferred
// to a known virtual one.
constexpr int kUnknownTier = 5;

// Addresses ending in .1 are typically the host side of a virtual adapter, or a router.
int hostBitPenalty(const QHostAddress &address) {
    return (address.toIPv4Address() & 0xff) == 1 ? 3 : 0;
}

} // namespace

int interfaceTier(const QString &name) {
    const QString lower = name.toLower();
    for (const TierRule &rule : tierRules()) {
        for (const char16_t *text : rule.texts) {
            const QStringView view(text);
            if (rule.match == Match::Starts ? lower.startsWith(view) : lower.contains(view))
                return rule.tier;
        }
    }
    return kUnknownTier;
}

QList<LanAddressInfo> rankLanAddresses(const QList<LanInterface> &interfaces) {
    QList<LanAddressInfo> ranked;
    for (const LanInterface &interface : interfaces) {
        const int tier = interfaceTier(interface.name);
        for (const QNetworkAddressEntry &entry : interface.entries) {
            const QHostAddress address = entry.ip();
            // Filtered here too, because the caller may pass a list that did not come from
            // discoverLanAddresses.
            if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
                continue;
            const QHostAddress broadcast =
                entry.broadcast().isNull() ? QHostAddress::Broadcast : entry.broadcast();
            ranked.append(LanAddressInfo(address, broadcast, tier + hostBitPenalty(address)));
        }
    }
    // The sort must be stable, or addresses with equal scores could change places between calls.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const LanAddressInfo &a, const LanAddressInfo &b) { return a.score() < b.score(); });
    return ranked;
}

QList<LanAddressInfo> discoverLanAddresses() {
    QList<LanInterface> interfaces;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (interface.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // On Windows this is the connection name the user sees, such as "Ethernet" or "Wi-Fi",
        // which the tier rules are able to match.
        LanInterface lan{interface.humanReadableName(), {}};
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (!entry.ip().isLinkLocal())
                lan.entries.append(entry);
        }
        // An interface left without entries may stay in the list, since it adds no address to the
        // ranking.
        interfaces.append(lan);
    }
    return rankLanAddresses(interfaces);
}

} // namespace transfer
