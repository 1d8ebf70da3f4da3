#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <functional>
#include <stdexcept>

// A failed file-system step: which step, on which path, and the operating system's reason.
class ZelvanFileError : public std::runtime_error {
public:
    ZelvanFileError(const QString &step, const QString &path, const QString &reason);
    QString path() const { return m_path; }

private:
    QString m_path;
};

// Replaces the whole content of `file` with `text` (UTF-8, no byte-order mark): missing folders are made
// (owner-only on POSIX), the text goes to "<file>.tmp" (owner-only on POSIX), is synced to the disk, and the
// temporary file is renamed over the target, after which the folder is synced. The old file is never
// deleted first, so at every moment the target holds either the old or the new text. On any failure the
// temporary file is removed, the target is left as it was, and the result fails with a ZelvanFileError.
// Two writes of one path must not run at the same time (they share the temporary file).
QCoro::Task<> writeTextAtomic(QString file, QString text);

// The same replacement done at once. `beforeReplace` runs after the temporary file is synced and before
// it is renamed over the target; an exception from it is handled like a failed rename. Tests inject faults
// through it.
void writeTextAtomicNow(const QString &file, const QString &text,
                        const std::function<void()> &beforeReplace = {});
