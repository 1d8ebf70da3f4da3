/*
 * Defines the Web Drop logging category; debug messages stay off by default.
 */
#include "zelvan_transfer/engine/web_drop/web_drop_log.h"

namespace transfer {
Q_LOGGING_CATEGORY(lcWebDrop, "zelvan.transfer.web_drop", QtInfoMsg)
}
