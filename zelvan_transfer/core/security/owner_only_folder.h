#pragma once

#include <QString>

namespace transfer {

// Creates `folder` and every missing folder above it readable by the owner alone (0700 on POSIX), so that no
// folder of the application's data is ever open to others, not even for a moment. An existing `folder` is
// narrowed to 0700 too; existing folders above it are left as they are. False when a folder cannot be made.
bool makeOwnerOnlyFolder(const QString &folder);

} // namespace transfer
