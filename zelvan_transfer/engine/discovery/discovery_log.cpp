/*
 * Defines the discovery log category, which leaves out debug messages by default.
 */
#include "zelvan_transfer/engine/discovery/discovery_log.h"

namespace transfer {
Q_LOGGING_CATEGORY(lcDiscovery, "zelvan.transfer.discovery", QtInfoMsg)
}
