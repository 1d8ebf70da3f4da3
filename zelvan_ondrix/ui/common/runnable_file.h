#pragma once

#include <QString>

namespace ondrix::ui {

// Whether opening the file may run code: a program, script or shortcut by its extension (on every
// platform, since files travel between them), or on other systems than Windows a file with an execute
// permission bit.
bool isRunnableFile(const QString &path);

} // namespace ondrix::ui
