#include "zelvan_ondrix/platform/platform_log.h"

namespace ondrix {
// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcOndrixPlatform, "zelvan.ondrix.platform", QtInfoMsg)
} // namespace ondrix
