#pragma once

#include <QString>
#include <QStringList>

namespace ondrix::ui {

// The toast after `paths` went to the staging list and `staged` items were added: "Added <n> files" for
// picked files, "Added <n> items" for a drop, n being the number of paths (a dropped folder counts as one,
// whatever it holds); then, when the full list left some of their files out, how many.
QString stagingReport(const QStringList &paths, qsizetype staged, bool files);

} // namespace ondrix::ui
