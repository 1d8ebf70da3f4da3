#pragma once

#include "zelvan/core/secure_store.h"
#include "zelvan_transfer/core/security/data_protection.h"

#include <QString>
#include <memory>

namespace ondrix {

// The key store on ordinary files: one file per key in an owner-only folder, each holding its value sealed
// with the per-user data protection. A file that still holds a plain value (written before sealing) reads
// as that value; its next write seals it.
class FileSecureStore : public ZelvanSecureStore {
public:
    explicit FileSecureStore(QString folder, std::shared_ptr<const transfer::DataProtection> protection =
                                                 std::make_shared<transfer::UserDataProtection>());

    const QString &folder() const { return m_folder; }

    // No value when the key's file is missing or cannot be read.
    QCoro::Task<std::optional<QString>> read(QString key) override;
    // Replaces the key's file by rename; a failed write leaves the earlier value.
    QCoro::Task<> write(QString key, QString value) override;
    // A missing or undeletable file is not an error.
    QCoro::Task<> remove(QString key) override;

private:
    // The key with every UTF-16 unit outside A-Z, a-z, 0-9, ".", "_" and "-" replaced by "_".
    QString fileFor(const QString &key) const;

    QString m_folder;
    std::shared_ptr<const transfer::DataProtection> m_protection;
};

} // namespace ondrix
