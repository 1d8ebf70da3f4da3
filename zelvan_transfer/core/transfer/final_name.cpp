/*
 * Picks a free name for a file and renames the file to it without replacing what is there. A
 * process-wide set of keys records the names in use, and a handle adds its key when built and
 * removes it when released. Reserving looks at both the disk and the set; the move then copes with
 * a name that was taken on disk in between by reserving another and trying again.
 */
#include "zelvan_transfer/core/transfer/final_name.h"

#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/core/transfer/path_sanitizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#ifdef Q_OS_LINUX
#include <cstdio>
#include <fcntl.h>
#endif

namespace transfer {
namespace {

// A file that keeps being taken under our feet this often is not a race any more.
constexpr int maxRenameAttempts = 8;

// A plain set without counts or a lock: one removal frees a name, so a key must have a single
// owner, and calls must not overlap between threads.
QSet<QString> &heldNames() {
    static QSet<QString> names;
    return names;
}

// `absoluteFolder` is taken once per reservation: a relative folder costs a look at the working directory.
QString registryKey(const QString &absoluteFolder, const QString &relativePath) {
    // Cleaning drops doubled separators and "." segments, so two spellings of one path give one
    // key.
    const QString path = QDir::cleanPath(absoluteFolder + u'/' + relativePath);
#ifdef Q_OS_WIN
    // Windows file names normally ignore case, so "A.txt" and "a.txt" have to collide here.
    return path.toCaseFolded();
#else
    return path;
#endif
}

bool isHeld(const QString &absoluteFolder, const QString &relativePath) {
    return heldNames().contains(registryKey(absoluteFolder, relativePath));
}

// One system call that fails rather than replace anything. False sends the rename the long way, which makes
// missing folders, finds the next free name and tells the errors apart.
bool renameInOneCall(const QString &source, const QString &target) {
#ifdef Q_OS_LINUX
    return ::renameat2(AT_FDCWD, QFile::encodeName(source).constData(), AT_FDCWD,
                       QFile::encodeName(target).constData(), RENAME_NOREPLACE) == 0;
#else
    Q_UNUSED(source);
    Q_UNUSED(target);
    return false;
#endif
}

} // namespace

FinalName::FinalName(QString folder, QString requested, QString relativePath, QString key)
    : m_folder(std::move(folder))
    , m_requested(std::move(requested))
    , m_relativePath(std::move(relativePath))
    , m_key(std::move(key)) {
    heldNames().insert(m_key);
}

// An empty relative path marks a handle that holds nothing. Emptying the source keeps its
// destructor from removing the key that this handle now owns.
FinalName::FinalName(FinalName &&other) noexcept
    : m_folder(std::move(other.m_folder))
    , m_requested(std::move(other.m_requested))
    , m_relativePath(std::exchange(other.m_relativePath, QString()))
    , m_key(std::move(other.m_key)) {}

FinalName &FinalName::operator=(FinalName &&other) noexcept {
    if (this != &other) {
        release();
        m_folder = std::move(other.m_folder);
        m_requested = std::move(other.m_requested);
        m_relativePath = std::exchange(other.m_relativePath, QString());
        m_key = std::move(other.m_key);
    }
    return *this;
}

FinalName::~FinalName() {
    release();
}

void FinalName::release() {
    if (!m_relativePath.isEmpty())
        heldNames().remove(m_key);
    m_relativePath.clear();
}

QString FinalName::path() const {
    return QDir(m_folder).filePath(m_relativePath);
}

FinalName reserveFinalName(const QString &folder, const QString &relativePath) {
    const QString absolute = QDir(folder).absolutePath();
    const QString chosen = resolveUniqueFileName(relativePath, [&](const QString &candidate) {
        return isEntryTaken(folder, candidate) || isHeld(absolute, candidate);
    });
    return FinalName(folder, relativePath, chosen, registryKey(absolute, chosen));
}

void moveToFinalName(const QString &source, FinalName &name) {
    for (int attempt = 1;; ++attempt) {
        const QString target = name.path();
        if (renameInOneCall(source, target))
            return;
        // A rename makes no folders. The result is not checked because a missing folder makes the
        // rename below fail and report it.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(source);
        if (file.rename(target))
            return;
        // Another try helps only when the target is taken; other failures are thrown at once, and
        // so is the eighth collision.
        if (!isEntryTaken(name.folder(), name.relativePath()) || attempt == maxRenameAttempts)
            throw FileSystemException(file);
        // Starts again from the requested name, so "a (1).txt" is followed by "a (2).txt" and not
        // "a (1) (1).txt". The old name stays held until the assignment, so the search passes over
        // it.
        name = reserveFinalName(name.folder(), name.m_requested);
    }
}

FinalName moveToFreeName(const QString &source, const QString &folder, const QString &relativePath) {
    const QString absolute = QDir(folder).absolutePath();
    // Asks the registry alone; a collision on disk shows up in moveToFinalName, which then
    // reserves with both tests.
    const QString chosen = resolveUniqueFileName(
        relativePath, [&](const QString &candidate) { return isHeld(absolute, candidate); });
    FinalName name(folder, relativePath, chosen, registryKey(absolute, chosen));
    moveToFinalName(source, name);
    return name;
}

} // namespace transfer
