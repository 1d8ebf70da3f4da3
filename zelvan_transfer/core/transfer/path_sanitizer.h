#pragma once

#include <QByteArray>
#include <QString>
#include <exception>
#include <functional>

namespace transfer {

// Refusal of a name that a peer or a browser proposed for a received file.
class UnsafePathException : public std::exception {
public:
    explicit UnsafePathException(QString message);

    const QString &message() const { return m_message; }
    // "UnsafePathException: <message>"
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Turns a proposed relative path into a safe one below the save folder ("/" between segments), or throws
// UnsafePathException.
QString sanitizeRelativePath(const QString &path);

// Returns `name` when `exists(name)` is false, else the first free "stem (n).ext" for n = 1..9999; throws
// UnsafePathException when every candidate is taken. `name` is a result of sanitizeRelativePath.
QString resolveUniqueFileName(const QString &name, const std::function<bool(const QString &)> &exists);

// The existence test behind resolveUniqueFileName for names below `folder`: any entry counts as taken
// (file, folder, or a symbolic link even when it points nowhere), since a received file may replace none.
bool isEntryTaken(const QString &folder, const QString &relativePath);

} // namespace transfer
