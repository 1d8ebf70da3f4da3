#pragma once

#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_settings.h"

#include <QList>
#include <QString>
#include <optional>

namespace ondrix {

// A copy of `peer` marked trusted exactly when its fingerprint is among the trusted ones; a trusted peer is
// always reached over HTTPS, whatever its announcement said.
transfer::PeerDevice annotatePeer(const transfer::PeerDevice &peer,
                                  const transfer::TransferSettings &settings);

// The settings with `peer` trusted: its fingerprint among the trusted ones, mapped to its alias.
transfer::TransferSettings withTrustedPeer(const transfer::TransferSettings &settings,
                                           const transfer::PeerDevice &peer);
// The settings with `fingerprint` no longer trusted, nor its alias kept.
transfer::TransferSettings withoutTrustedFingerprint(const transfer::TransferSettings &settings,
                                                     const QString &fingerprint);

// Every peer marked, trusted peers first, then by alias in plain code-unit order.
QList<transfer::PeerDevice> peersForDisplay(const QList<transfer::PeerDevice> &peers,
                                            const transfer::TransferSettings &settings);

// Whether an incoming request is accepted without asking the user. A sender counts as trusted only when
// the certificate it presented (`presentedFingerprint`) is the one its claimed fingerprint names.
bool acceptsWithoutAsking(const transfer::TransferSettings &settings, const transfer::PeerDevice &sender,
                          const std::optional<QString> &presentedFingerprint);

} // namespace ondrix
