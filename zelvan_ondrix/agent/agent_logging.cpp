/*
 * Defines the agent code's log category, whose debug messages are off by default.
 */
#include "zelvan_ondrix/agent/agent_logging.h"

namespace ondrix {

Q_LOGGING_CATEGORY(lcOndrixAgent, "zelvan.ondrix.agent", QtInfoMsg)

} // namespace ondrix
