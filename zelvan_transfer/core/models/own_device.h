#pragma once

#include "zelvan_transfer/core/models/peer_device.h"

namespace transfer {

// How this program describes itself to peers: a desktop of this platform speaking the peer protocol 2.1
// over HTTPS, offering downloads and every extension capability. The application and its benchmark harness
// both announce themselves through it, so what is measured is what peers see.
PeerDevice describeOwnDevice(const QString &fingerprint, const QString &alias, const QString &ip, int port);

} // namespace transfer
