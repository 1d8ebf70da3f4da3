/*
 * Declares the logging category shared by the platform bridge and foreground service.
 */
#pragma once

#include <QLoggingCategory>

namespace ondrix {
Q_DECLARE_LOGGING_CATEGORY(lcOndrixPlatform)
}
