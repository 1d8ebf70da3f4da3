/*
 * Applies the user's trusted fingerprints to discovered peers and to incoming requests. Nothing
 * passed in is modified: the functions return marked copies or new settings, so trusting or
 * forgetting a device takes effect only when the caller keeps the returned settings and has the
 * peers marked again.
 */
#include "zelvan_ondrix/app/peer_list.h"

#include <algorithm>

namespace ondrix {

using namespace transfer;

PeerDevice annotatePeer(const PeerDevice &peer, const TransferSettings &settings) {
    // A mark the peer already carries is overwritten either way, so stale trust cannot survive. An
    // untrusted peer keeps the scheme it announced.
    if (!settings.trustedFingerprints().contains(peer.fingerprint()))
        return peer.copyWith({.isTrusted = false});
    // A datagram that says "http" proves nothing: a trusted device is only ever reached over HTTPS, where its
    // certificate is checked against the trusted fingerprint.
    return peer.copyWith({.https = true, .isTrusted = true});
}

TransferSettings withTrustedPeer(const TransferSettings &settings, const PeerDevice &peer) {
    QStringList fingerprints = settings.trustedFingerprints();
    fingerprints.append(peer.fingerprint()); // the settings keep each fingerprint once
    OrderedMap<QString> aliases = settings.trustedAliases();
    aliases.insert(peer.fingerprint(), peer.alias());
    return settings.copyWith({.trustedFingerprints = fingerprints, .trustedAliases = aliases});
}

TransferSettings withoutTrustedFingerprint(const TransferSettings &settings, const QString &fingerprint) {
    QStringList fingerprints = settings.trustedFingerprints();
    fingerprints.removeAll(fingerprint);
    // Rebuilt without the one key, which leaves the remaining aliases in their order.
    OrderedMap<QString> aliases;
    for (const auto &[key, alias] : settings.trustedAliases())
        if (key != fingerprint)
            aliases.insert(key, alias);
    return settings.copyWith({.trustedFingerprints = fingerprints, .trustedAliases = aliases});
}

QList<PeerDevice> peersForDisplay(const QList<PeerDevice> &peers, const TransferSettings &settings) {
    QList<PeerDevice> marked;
    marked.reserve(peers.size());
    // Marking has to come before sorting, since the sort reads the mark.
    for (const PeerDevice &peer : peers)
        marked.append(annotatePeer(peer, settings));
    // Trusted "bob", untrusted "Al" and trusted "Zed" come out as Zed, bob, Al: trust decides
    // first, and capitals sort before small letters. Peers equal in both keep their incoming
    // order.
    std::stable_sort(marked.begin(), marked.end(), [](const PeerDevice &a, const PeerDevice &b) {
        if (a.isTrusted() != b.isTrusted())
            return a.isTrusted();
        return a.alias() < b.alias();
    });
    return marked;
}

bool acceptsWithoutAsking(const TransferSettings &settings, const PeerDevice &sender,
                          const std::optional<QString> &presentedFingerprint) {
    switch (settings.autoAcceptMode()) {
    // Decided before the sender's identity is looked at, so an unverified sender is accepted too
    // in this mode.
    case AutoAcceptMode::all:
        return true;
    case AutoAcceptMode::off:
        return false;
    case AutoAcceptMode::trustedOnly:
        break;
    }
    // A missing certificate fingerprint or an empty claimed one never verifies. Letter case is
    // ignored here, so "AB12" presented matches "ab12" claimed.
    const bool verified = presentedFingerprint && !sender.fingerprint().isEmpty() &&
                          presentedFingerprint->compare(sender.fingerprint(), Qt::CaseInsensitive) == 0;
    // Being on the trusted list is not enough, because the sender merely claims its fingerprint;
    // the certificate has to back the claim.
    return verified && settings.trustedFingerprints().contains(sender.fingerprint());
}

} // namespace ondrix
