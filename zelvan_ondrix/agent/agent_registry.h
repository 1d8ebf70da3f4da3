#pragma once

#include "zelvan_agent/capability_registry.h"

namespace ondrix {

// The five operations an outside agent may ask of the application.
CapabilityRegistry buildOndrixAgentRegistry();

} // namespace ondrix
