/*
 * Replaces a file's text through a temporary file beside it, or on Windows through a helper that
 * is handed the bytes. Each step reports failure by throwing through fail(), so a step runs only
 * when those before it succeeded. The order matters: the content is synced before the rename,
 * since otherwise a crash could leave the target's name on a file whose bytes never reached the
 * disk.
 */
#include "zelvan/storage/atomic_text_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "zelvan/storage/replace_file_win32.h"
#else
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

constexpr QFile::Permissions ownerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
// A folder needs the execute bit before its owner can enter it.
constexpr QFile::Permissions ownerOnlyFolder = ownerOnlyFile | QFile::ExeOwner;

[[noreturn]] void fail(const QString &step, const QString &path, const QString &reason) {
    throw ZelvanFileError(step, path, reason);
}

void makeFolders(const QString &folder) {
    QStringList missing;
    // Walks up to the nearest folder that exists, putting each parent in front. With only /a
    // present, /a/b/c gives /a/b and then /a/b/c, the order in which they can be made. The root is
    // its own parent, so the walk has to stop there.
    for (QFileInfo info(folder); !info.exists(); info.setFile(info.absolutePath())) {
        missing.prepend(info.absoluteFilePath());
        if (info.isRoot())
            break;
    }
    for (const QString &path : std::as_const(missing)) {
        // mkdir also fails when another process has just made the folder, which is as good as
        // making it here.
        if (!QDir().mkdir(path, ownerOnlyFolder) && !QFileInfo(path).isDir())
            fail(u"create folder"_qs, path, qt_error_string());
    }
}

#ifndef Q_OS_WIN
void syncToDisk(QFile &file) {
    // fsync() covers only what the system has received, so Qt's own buffer is flushed first.
    if (!file.flush())
        fail(u"write"_qs, file.fileName(), file.errorString());
    if (::fsync(file.handle()) != 0)
        fail(u"sync"_qs, file.fileName(), qt_error_string());
}

void writeTemporary(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnlyFile))
        fail(u"open"_qs, path, file.errorString());
    // A temporary file left by an interrupted run may carry wider permissions than a fresh one.
    if (!file.setPermissions(ownerOnlyFile))
        fail(u"set permissions of"_qs, path, file.errorString());
    if (file.write(bytes) != bytes.size())
        fail(u"write"_qs, path, file.errorString());
    syncToDisk(file);
    file.close();
    // close() returns nothing, so a failure in it shows only in error().
    if (file.error() != QFileDevice::NoError)
        fail(u"close"_qs, path, file.errorString());
}

// Replaces `target` in one step; an existing target is never removed on its own.
void replaceWith(const QString &temporary, const QString &target) {
    // Both names lie in one folder and so normally on one file system, which rename() needs to
    // replace the target in one step.
    if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        fail(u"rename"_qs, temporary, qt_error_string());
}

// Makes the rename itself durable.
void syncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        fail(u"open folder"_qs, folder, qt_error_string());
    const bool synced = ::fsync(fd) == 0;
    // Saved at once, because close() may overwrite errno.
    const int syncError = errno;
    ::close(fd);
    if (!synced)
        fail(u"sync folder"_qs, folder, qt_error_string(syncError));
}
#endif

} // namespace

ZelvanFileError::ZelvanFileError(const QString &step, const QString &path, const QString &reason)
    : std::runtime_error(u"cannot %1 '%2': %3"_qs.arg(step, path, reason).toStdString())
    , m_path(path) {}

void writeTextAtomicNow(const QString &file, const QString &text,
                        const std::function<void()> &beforeReplace) {
    const QString folder = QFileInfo(file).path();
    makeFolders(folder);
#ifdef Q_OS_WIN
    // Windows' write-through move makes the rename durable without syncing the folder.
    const QByteArray bytes = text.toUtf8();
    const auto failure =
        win32::replaceFileContent(QDir::toNativeSeparators(file).toStdWString(),
                                  std::string_view(bytes.constData(), size_t(bytes.size())), beforeReplace);
    if (failure)
        fail(QString::fromStdString(failure->step),
             QDir::fromNativeSeparators(QString::fromStdWString(failure->path)),
             qt_error_string(int(failure->errorCode)));
#else
    const QString temporary = file + u".tmp"_qs;
    try {
        writeTemporary(temporary, text.toUtf8());
        if (beforeReplace)
            beforeReplace();
        replaceWith(temporary, file);
    } catch (...) {
        // Reached only when the rename has not happened, so the temporary file is all there is to
        // clean up.
        QFile::remove(temporary);
        throw;
    }
    syncFolder(folder);
#endif
}

QCoro::Task<> writeTextAtomic(QString file, QString text) {
    // Nothing here suspends: the write blocks the calling thread and is over when the task is
    // returned. An exception is kept in the task and thrown again when it is awaited.
    writeTextAtomicNow(file, text);
    co_return;
}
