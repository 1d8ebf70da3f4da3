/*
 * Defines the core's logging category, with debug messages off by default.
 */
#include "zelvan_transfer/core/core_log.h"

namespace transfer {
Q_LOGGING_CATEGORY(lcTransferCore, "zelvan.transfer.core", QtInfoMsg)
}
