/*
 * Seals bytes for the current user and opens them again, with text helpers that store the sealed
 * form as Base64. On Windows the system's own data protection does the work. Elsewhere it is
 * AES-256-GCM under a random key kept in a file in the key folder; the first seal creates that
 * file, and later calls read it again. A failed seal throws, whereas sealed data that does not
 * open gives no value, which the text helper answers with the stored text.
 */
#include "zelvan_transfer/core/security/data_protection.h"

#include <QtGlobal>

#ifdef Q_OS_WIN

#include "zelvan_transfer/core/security/data_protection_win32.h"

namespace transfer {

// The folder is only stored here; seal and unseal of this branch do not read it, since Windows
// manages the key.
UserDataProtection::UserDataProtection(QString keyFolder)
    : m_keyFolder(std::move(keyFolder)) {}

QString UserDataProtection::defaultKeyFolder() {
    return {};
}

QByteArray UserDataProtection::seal(const QByteArray &clear) const {
    const auto sealed =
        win32::protectForCurrentUser(std::string_view(clear.constData(), size_t(clear.size())));
    if (!sealed)
        throw DataProtectionError("CryptProtectData failed");
    return QByteArray(sealed->data(), qsizetype(sealed->size()));
}

std::optional<QByteArray> UserDataProtection::unseal(const QByteArray &sealed) const {
    const auto clear =
        win32::unprotectForCurrentUser(std::string_view(sealed.constData(), size_t(sealed.size())));
    if (!clear)
        return std::nullopt;
    return QByteArray(clear->data(), qsizetype(clear->size()));
}

} // namespace transfer

#else

#include "zelvan_transfer/core/security/owner_only_folder.h"
#include "zelvan_transfer/core/security/secure_random.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/evp.h>
#include <unistd.h>

namespace transfer {

namespace {

// Sealed form: format byte, nonce, ciphertext, tag. The format byte is also authenticated.
constexpr char kFormat = 1;
// AES-256 takes a key of exactly 32 bytes. Nonce and tag have GCM's usual lengths, and OpenSSL
// expects a 12-byte nonce unless told otherwise.
constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char *bytes(const QByteArray &data) {
    return reinterpret_cast<const unsigned char *>(data.constData());
}
// data() detaches a shared array, so OpenSSL writes into this array's own buffer and not into a
// copy's.
unsigned char *bytes(QByteArray &data) {
    return reinterpret_cast<unsigned char *>(data.data());
}

QString keyPath(const QString &folder) {
    return folder + u"/data-protection.key"_qs;
}

// The key, or no value when the file does not exist; throws when it exists but cannot be read.
std::optional<QByteArray> readKeyFile(const QString &path) {
    QFile file(path);
    if (!file.exists())
        return std::nullopt;
    if (!file.open(QIODevice::ReadOnly))
        throw DataProtectionError("the data protection key cannot be read: " + path.toStdString());
    // Asks for one byte more than a key has, so a file that is too long gives 33 bytes and fails
    // the callers' length check.
    return file.read(kKeySize + 1);
}

// Makes the new directory entry itself durable, which syncing the file does not ensure. This is
// best effort: a failure is not reported.
void syncFolder(const QString &folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes a fresh key next to `path` and puts it in place. A missing key file is created without replacing
// one that another process created meanwhile; a key file of the wrong length (never written by this code,
// so nothing was sealed under it) is replaced.
void writeNewKey(const QString &folder, const QString &path, bool replaceExisting) {
    if (!makeOwnerOnlyFolder(folder))
        throw DataProtectionError("the data protection folder cannot be created");

    // The temporary file lies in the key's own folder because rename and link cannot cross file
    // systems. Its name is removed when the object goes out of scope; after link, the key stays
    // under its final name.
    QTemporaryFile temporary(path + u".XXXXXX"_qs); // created 0600
    const QByteArray key = secureRandomBytes(kKeySize);
    // The content must reach the disk before the final name exists, or a crash could leave a key
    // file that is empty or cut short.
    if (!temporary.open() || temporary.write(key) != kKeySize || !temporary.flush() ||
        ::fsync(temporary.handle()) != 0)
        throw DataProtectionError("the data protection key cannot be written");
    const QByteArray from = QFile::encodeName(temporary.fileName());
    const QByteArray to = QFile::encodeName(path);
    // rename replaces the old file in one step. link refuses an existing target, and EEXIST counts
    // as success: another process was first, and its key stays.
    const bool placed = replaceExisting ? ::rename(from.constData(), to.constData()) == 0
                                        : ::link(from.constData(), to.constData()) == 0 || errno == EEXIST;
    if (!placed)
        throw DataProtectionError("the data protection key cannot be put in place");
    syncFolder(folder);
}

QByteArray loadOrCreateKey(const QString &folder) {
    const QString path = keyPath(folder);
    auto key = readKeyFile(path);
    if (!key || key->size() != kKeySize) {
        writeNewKey(folder, path, key.has_value());
        // Read back instead of using the key just generated, because the file may hold the one
        // another process placed.
        key = readKeyFile(path);
    }
    if (!key || key->size() != kKeySize)
        throw DataProtectionError("the data protection key is damaged");
    return *key;
}

CipherContext newContext() {
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context)
        throw DataProtectionError("no cipher context");
    return context;
}

} // namespace

UserDataProtection::UserDataProtection(QString keyFolder)
    : m_keyFolder(std::move(keyFolder)) {}

QString UserDataProtection::defaultKeyFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/zelvan-ondrix"_qs;
}

QByteArray UserDataProtection::seal(const QByteArray &clear) const {
    const QByteArray key = loadOrCreateKey(m_keyFolder);
    // GCM must not see the same nonce twice under one key, so each seal draws a new one.
    const QByteArray nonce = secureRandomBytes(kNonceSize);
    const QByteArray format(1, kFormat);
    QByteArray cipherText(clear.size(), Qt::Uninitialized);
    QByteArray tag(kTagSize, Qt::Uninitialized);

    const CipherContext context = newContext();
    int written = 0;
    int finalWritten = 0;
    // The order matters: the format byte goes in with no output buffer, which makes it
    // authenticated only, then the text, and the tag exists only after the final step. GCM does
    // not pad, so the ciphertext is as long as the clear text.
    const bool ok =
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &written, bytes(format), int(format.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), bytes(cipherText), &written, bytes(clear), int(clear.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), bytes(cipherText) + written, &finalWritten) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytes(tag)) == 1;
    if (!ok)
        throw DataProtectionError("sealing failed");
    // Five clear bytes give 1 + 12 + 5 + 16 = 34 bytes.
    return format + nonce + cipherText + tag;
}

std::optional<QByteArray> UserDataProtection::unseal(const QByteArray &sealed) const {
    // The shortest sealed form, that of an empty text, has 29 bytes. The size test comes first
    // because front() needs a byte to read.
    if (sealed.size() < 1 + kNonceSize + kTagSize || sealed.front() != kFormat)
        return std::nullopt;
    std::optional<QByteArray> key;
    try {
        // Unlike seal, this does not create a missing key, since a new one could open nothing
        // sealed earlier.
        key = readKeyFile(keyPath(m_keyFolder));
    } catch (const DataProtectionError &) {
        return std::nullopt;
    }
    if (!key || key->size() != kKeySize)
        return std::nullopt;

    const QByteArray format = sealed.first(1);
    const QByteArray nonce = sealed.sliced(1, kNonceSize);
    // What remains between nonce and tag: 34 sealed bytes leave 34 - 1 - 12 - 16 = 5.
    const QByteArray cipherText = sealed.sliced(1 + kNonceSize, sealed.size() - 1 - kNonceSize - kTagSize);
    QByteArray tag = sealed.last(kTagSize);
    QByteArray clear(cipherText.size(), Qt::Uninitialized);

    const CipherContext context = newContext();
    int written = 0;
    int finalWritten = 0;
    // The tag has to be set before the final step, which compares it. Until that succeeds the
    // bytes in `clear` are unverified, so they are given out only when every call succeeded.
    const bool ok =
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(*key), bytes(nonce)) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &written, bytes(format), int(format.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), bytes(clear), &written, bytes(cipherText), int(cipherText.size())) ==
            1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytes(tag)) == 1 &&
        EVP_DecryptFinal_ex(context.get(), bytes(clear) + written, &finalWritten) == 1;
    if (!ok)
        return std::nullopt;
    return clear;
}

} // namespace transfer

#endif

namespace transfer {

QString sealText(const QString &clear, const DataProtection &protection) {
    return QString::fromLatin1(protection.seal(clear.toUtf8()).toBase64());
}

// Falls back to `stored` when either step fails, so text that was saved unsealed is returned as it
// is. "hello world" already fails as Base64 because of its space. The caller cannot tell from the
// result whether anything was unsealed.
QString unsealText(const QString &stored, const DataProtection &protection) {
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return stored;
    const auto clear = protection.unseal(*decoded);
    return clear ? QString::fromUtf8(*clear) : stored;
}

} // namespace transfer
