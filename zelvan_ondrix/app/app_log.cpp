#include "zelvan_ondrix/app/app_log.h"

namespace ondrix {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcOndrixApp, "zelvan.ondrix.app", QtInfoMsg)
} // namespace ondrix
