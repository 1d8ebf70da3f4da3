#pragma once

#include <QString>
#include <QStringList>

namespace ondrix::ui {

// The toast after `paths` went to the staging list and `staged` items were added: "Added <n> files" for
// picked files, "Added <n> items" for a drop, and how many the full list left out.
QString stagingReport(const QStringList &paths, qsizetype staged, bool files);

} // namespace ondrix::ui
