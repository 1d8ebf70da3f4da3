/*
 * Declares the category that HTTP sources pass to qCDebug and its siblings.
 */
#pragma once

#include <QLoggingCategory>

namespace transfer {
Q_DECLARE_LOGGING_CATEGORY(lcHttp)
}
