#pragma once

#include "zelvan_transfer/core/models/peer_device.h"

#include <QString>
#include <optional>

namespace transfer {

enum class ShareTargetKind {
    pairing,       // a pairing link shown as another device's QR code
    webDrop,       // an http or https link
    manualAddress, // a host with an optional port, typed by the user
};

// Something the user gave as a place to connect to: where it points and, for a pairing link, the PIN and the
// certificate fingerprint the device there must have.
class ShareTarget {
public:
    ShareTarget(ShareTargetKind kind, QString ip, int port, bool https,
                std::optional<QString> pin = std::nullopt, std::optional<QString> fingerprint = std::nullopt);

    ShareTargetKind kind() const { return m_kind; }
    const QString &ip() const { return m_ip; }
    int port() const { return m_port; }
    bool https() const { return m_https; }
    const std::optional<QString> &pin() const { return m_pin; }
    // The "fp" of a pairing link: the certificate fingerprint of the device the link was made for.
    const std::optional<QString> &fingerprint() const { return m_fingerprint; }

    // Whether `device`, found at this target, may be taken for it: any device when the target names none
    // (no "fp", or an empty one), else only the device it names.
    bool admits(const PeerDevice &device) const;
    // The PIN to keep for `device`: the link's PIN when it is not empty and the link names that very device;
    // none otherwise, so that no other device answering at the address ever learns it.
    std::optional<QString> pinFor(const PeerDevice &device) const;

private:
    // The link's "fp" equals the device's fingerprint, letter case aside.
    bool names(const PeerDevice &device) const;

    ShareTargetKind m_kind;
    QString m_ip;
    int m_port;
    bool m_https;
    std::optional<QString> m_pin;
    std::optional<QString> m_fingerprint;
};

// The pairing link of the own device `self`: "rodedidazov://pair?ip=..&port=..&fp=..&https=1|0&alias=.." and
// "&pin=.." when `pin` is given and not empty.
QString encodePairUri(const PeerDevice &self, const std::optional<QString> &pin);

// Reads a pairing link, an http or https link, or "host[:port]"; none for anything else.
// Hosts that are probed (pairing links and typed addresses) must be an IPv4 address or a DNS name.
std::optional<ShareTarget> parseShareTarget(const QString &text);

} // namespace transfer
