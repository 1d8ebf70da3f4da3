/*
 * Declares lcUi, so that several sources log under one category.
 */
#pragma once

#include <QLoggingCategory>

namespace ondrix::ui {
Q_DECLARE_LOGGING_CATEGORY(lcUi)
}
