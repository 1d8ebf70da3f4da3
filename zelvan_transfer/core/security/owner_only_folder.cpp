#include "zelvan_transfer/core/security/owner_only_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace transfer {

bool makeOwnerOnlyFolder(const QString &folder) {
    constexpr QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QStringList missing;
    for (QFileInfo info(folder); !info.exists(); info.setFile(info.absolutePath())) {
        missing.prepend(info.absoluteFilePath());
        if (info.isRoot())
            break;
    }
    for (const QString &path : std::as_const(missing)) {
        // Another process may create the same folder meanwhile; what counts is that it exists.
        if (!QDir().mkdir(path, ownerOnly) && !QFileInfo(path).isDir())
            return false;
    }
    return QFileInfo(folder).isDir() && QFile::setPermissions(folder, ownerOnly);
}

} // namespace transfer
