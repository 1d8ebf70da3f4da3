#pragma once

#include "zelvan_agent/capability_registry.h"

#include <QString>

// Writes a registry as the Markdown "skill" document that an agent host reads: how to call the agent tool,
// the safety contract, then each capability sorted by name with a table of its input fields.
class SkillExporter {
public:
    static QString exportMarkdown(const CapabilityRegistry &registry);
};
