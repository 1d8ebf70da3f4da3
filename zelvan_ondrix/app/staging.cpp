/*
 * Expands the user's chosen files and folders into single files and hands each to a callback as
 * soon as it is found, until the room is used up. A vanished file or an unreadable chosen folder
 * ends the whole collection with an exception, and the files handed over before it stay handed
 * over. A separate helper gives a file's type from its name.
 */
#include "zelvan_ondrix/app/staging.h"

#include "zelvan_transfer/core/transfer/io_errors.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QMimeDatabase>

namespace ondrix {

namespace {

FileToStage pick(const QFileInfo &file, const QString &name) {
    // A fresh look at the disk: the listing may be older than the file.
    QFileInfo current(file.filePath());
    current.setCaching(false);
    if (!current.exists())
        throw transfer::FileSystemException(QFileDevice::OpenError, file.filePath(),
                                            u"No such file or directory"_qs);
    return {file.filePath(), name, current.size()};
}

// Carries the remaining room across all chosen paths. It refers to the caller's callback without
// owning it, so it must not outlive that call.
struct Picker {
    qsizetype room;
    const std::function<void(const FileToStage &)> &stage;
    bool full() const { return room <= 0; }
    void take(const QFileInfo &file, const QString &name) {
        stage(pick(file, name));
        // Counted only after the callback returns, so a file whose staging throws uses no room.
        --room;
    }
};

void collectFolder(const QFileInfo &folderInfo, Picker &picker) {
    const QDir folder(folderInfo.filePath());
    // Checked by hand because QDirIterator reports no error and would make an unreadable folder
    // look empty. Listing needs the read right and entering needs the execute right.
    if (!folderInfo.isReadable() || !folderInfo.isExecutable())
        throw transfer::FileSystemException(QFileDevice::ReadError, folderInfo.filePath(),
                                            u"Permission denied"_qs);
    QDirIterator entries(folderInfo.filePath(),
                         QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                         QDirIterator::Subdirectories);
    while (!picker.full() && entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        // Skipping links keeps the walk to files that really lie in the folder. Subfolders are
        // listed too but add no entry of their own, so empty ones leave no trace.
        if (entry.isSymLink() || !entry.isFile())
            continue;
        const QString inside = folder.relativeFilePath(entry.filePath()).replace(u'\\', u'/');
        // Choosing "/home/u/Photos" with "2024/a.jpg" inside gives the name "Photos/2024/a.jpg",
        // which keeps the folder structure.
        picker.take(entry, folderInfo.fileName() + u'/' + inside);
    }
}

} // namespace

void collectFilesToStage(const QStringList &paths, qsizetype room,
                         const std::function<void(const FileToStage &)> &stage) {
    Picker picker{room, stage};
    for (const QString &path : paths) {
        // Cleaning drops a trailing slash; without that, fileName() of "/home/u/Photos/" would be
        // empty and the folder's name would be lost.
        const QFileInfo info(QDir::cleanPath(path));
        // Follows links, so a link chosen directly is taken, unlike one found inside a folder. A
        // path that is neither file nor folder is passed over silently.
        if (info.isFile()) {
            if (picker.full())
                return;
            picker.take(info, info.fileName());
        } else if (info.isDir()) {
            collectFolder(info, picker);
        }
    }
}

QString fileTypeForName(const QString &name) {
    static const QMimeDatabase database;
    // Goes by the extension alone and reads no file, so the name need not exist on disk; an
    // unknown extension gives "application/octet-stream".
    return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name();
}

} // namespace ondrix
