#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace transfer {

class DataProtectionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Seals bytes so that only the same user on the same machine can unseal them.
class DataProtection {
public:
    virtual ~DataProtection() = default;

    // Throws DataProtectionError when the bytes cannot be sealed.
    virtual QByteArray seal(const QByteArray &clear) const = 0;
    // No value when `sealed` was not sealed by this protection or was altered.
    virtual std::optional<QByteArray> unseal(const QByteArray &sealed) const = 0;
};

// The operating system's per-user protection: CryptProtectData on Windows; elsewhere AES-256-GCM under a
// random key kept in a file that only the user can read, created by the first seal.
class UserDataProtection final : public DataProtection {
public:
    // `keyFolder` holds the key file (unused on Windows).
    explicit UserDataProtection(QString keyFolder = defaultKeyFolder());

    // "zelvan-ondrix" in the user's configuration folder.
    static QString defaultKeyFolder();

    QByteArray seal(const QByteArray &clear) const override;
    std::optional<QByteArray> unseal(const QByteArray &sealed) const override;

private:
    QString m_keyFolder;
};

// Sealed text for files that hold text: the sealed UTF-8 bytes in Base64.
QString sealText(const QString &clear, const DataProtection &protection);
// The clear text of sealText's result. Text that is not in that form, or does not unseal, is taken to be a
// value stored before sealing and is returned unchanged.
QString unsealText(const QString &stored, const DataProtection &protection);

} // namespace transfer
