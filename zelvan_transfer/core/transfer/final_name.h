#pragma once

#include <QString>

namespace transfer {

// The name below a save folder that one received file will take, held from the moment it is chosen until the
// file is in place or given up. Every receiver of the process (peer uploads, Web Drop uploads and texts)
// draws from one registry, so two files in flight never pick the same name. Dropping the handle releases the
// name.
class FinalName {
public:
    FinalName(FinalName &&other) noexcept;
    FinalName &operator=(FinalName &&other) noexcept;
    FinalName(const FinalName &) = delete;
    FinalName &operator=(const FinalName &) = delete;
    ~FinalName();

    const QString &folder() const { return m_folder; }
    // Relative to the folder, "/" between segments.
    const QString &relativePath() const { return m_relativePath; }
    QString path() const;

private:
    friend FinalName reserveFinalName(const QString &folder, const QString &relativePath);
    FinalName(QString folder, QString requested, QString relativePath, QString key);
    void release();

    QString m_folder;
    QString m_requested;
    QString m_relativePath;
    QString m_key; // in the registry while held
    friend void moveToFinalName(const QString &source, FinalName &name);
    friend FinalName moveToFreeName(const QString &source, const QString &folder,
                                    const QString &relativePath);
};

// Holds `relativePath` (a result of sanitizeRelativePath) below `folder`, or its next unique form when that
// exists on disk or is held by another transfer. Throws UnsafePathException when no free name is left.
FinalName reserveFinalName(const QString &folder, const QString &relativePath);

// Renames `source` to the held name, creating missing folders, and never replaces anything: when the name was
// taken on disk in the meantime, the file takes the next free name and `name` follows it. Throws
// FileSystemException when the rename fails otherwise.
void moveToFinalName(const QString &source, FinalName &name);

// Reserves and moves in one: renames `source` to `relativePath` below `folder`, or to its next unique form,
// and holds the name it took. Whether a name is taken on disk is learnt from the rename that never replaces
// rather than asked before it. Throws as the two above do.
FinalName moveToFreeName(const QString &source, const QString &folder, const QString &relativePath);

} // namespace transfer
