#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace ondrix {

// A file picked for staging: where it is, the name it travels under and its length when picked.
struct FileToStage {
    QString path;
    QString name;
    qint64 size = 0;
};

// Hands `stage` the files that `paths` name, in order, at most `room` of them. A file travels under its base
// name; the files inside a folder travel under the folder's base name, "/" and their path inside it. Links
// inside a folder are neither followed nor staged, and whatever is neither a file nor a folder is skipped.
// Once the room is used up, later entries and paths are left out. Throws transfer::FileSystemException when a
// folder cannot be listed or a file vanishes while it is picked; the files handed over before stay so.
void collectFilesToStage(const QStringList &paths, qsizetype room,
                         const std::function<void(const FileToStage &)> &stage);

// The MIME type of a file by its name's extension; "application/octet-stream" when unknown.
QString fileTypeForName(const QString &name);

} // namespace ondrix
