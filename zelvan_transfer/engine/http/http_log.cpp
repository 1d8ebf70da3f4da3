/*
 * Defines the HTTP log category, with debug messages off until logging rules enable them.
 */
#include "zelvan_transfer/engine/http/http_log.h"

namespace transfer {
Q_LOGGING_CATEGORY(lcHttp, "zelvan.transfer.http", QtInfoMsg)
}
