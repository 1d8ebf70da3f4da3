/*
 * Defines the lcUi category, with messages below info off by default.
 */
#include "zelvan_ondrix/ui/common/screens_log.h"

namespace ondrix::ui {
Q_LOGGING_CATEGORY(lcUi, "zelvan.ondrix.ui", QtInfoMsg)
}
