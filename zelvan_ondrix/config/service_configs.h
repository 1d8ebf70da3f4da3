#pragma once

#include "zelvan/feedback/feedback_config.h"
#include "zelvan/update/update_config.h"

#include <QString>

namespace ondrix {

class HostServices;

// The application's identity towards the maker's service.
inline constexpr auto applicationId = "zelvan-ondrix";
inline constexpr auto applicationVersion = "0.2.1";

// The feedback component's configuration, made anew on each call: the service address, the application's
// context for new tickets, and the key store of `services` (which must outlive the component's pages).
ZelvanFeedbackConfig feedbackConfig(HostServices &services);

// The update component's configuration, made anew on each call.
ZelvanUpdateConfig updateConfig();

// The package key of the machine the program runs on, "windows-x86_64" or "linux-x86_64".
QString platformKey();

// "windows/" (or "linux/") and the operating system's version text, each run of white space as one "_",
// cut to 40 characters.
QString platformLabel();
QString platformLabelOf(const QString &system, const QString &versionText);

} // namespace ondrix
