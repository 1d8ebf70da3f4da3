#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace ondrix {

// Reads and replaces "appearance.json" for the appearance controller, knowing only that it holds JSON.
class AppearanceStorage {
public:
    explicit AppearanceStorage(QString file)
        : m_file(std::move(file)) {}

    const QString &file() const { return m_file; }

    // The file's whole text; none when it is missing or cannot be read. Text that is not valid UTF-8 throws.
    QCoro::Task<std::optional<QString>> read() const;
    // Text that is not JSON fails before the file is touched. The caller never starts a write before the
    // previous one has finished.
    QCoro::Task<> write(QString text) const;

private:
    QString m_file;
};

} // namespace ondrix
