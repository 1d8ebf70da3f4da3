/*
 * Defines the log category of peer transfers, with debug messages off by default.
 */
#include "zelvan_transfer/engine/transfer/peer_transfer_log.h"

namespace transfer {
Q_LOGGING_CATEGORY(lcPeerTransfer, "zelvan.transfer.peer", QtInfoMsg)
}
