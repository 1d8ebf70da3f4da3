/*
 * Computes SHA-256 digests of memory or files through an OpenSSL context. The one-shot helpers
 * build a temporary hash, feed it and finish it, so they share the streaming path. The context
 * doubles as the state flag: it is null once the digest is taken or the object is moved from, and
 * feeding or finishing the hash then throws.
 */
#include "zelvan_transfer/core/security/sha256.h"

#include <QFile>
#include <limits>
#include <openssl/evp.h>
#include <stdexcept>

namespace transfer {

void Sha256::ContextFree::operator()(evp_md_ctx_st *context) const {
    EVP_MD_CTX_free(context);
}

Sha256::Sha256()
    : m_context(EVP_MD_CTX_new()) {
    if (!m_context || EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;

void Sha256::update(QByteArrayView bytes) {
    if (!m_context)
        throw std::logic_error("SHA-256 already finished");
    // An empty view may carry a null pointer and would not change the digest, so it is skipped.
    if (!bytes.isEmpty() && EVP_DigestUpdate(m_context.get(), bytes.data(), size_t(bytes.size())) != 1)
        throw std::runtime_error("SHA-256 update failed");
}

QByteArray Sha256::finish() {
    if (!m_context)
        throw std::logic_error("SHA-256 already finished");
    QByteArray digest(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    const int ok =
        EVP_DigestFinal_ex(m_context.get(), reinterpret_cast<unsigned char *>(digest.data()), &length);
    // Released before the result is checked, so that a failed final ends the hash as well.
    m_context.reset();
    if (ok != 1)
        throw std::runtime_error("SHA-256 final failed");
    // The buffer has room for OpenSSL's largest digest; this cuts it to the 32 bytes written.
    digest.truncate(qsizetype(length));
    return digest;
}

QString Sha256::finishHex() {
    return QString::fromLatin1(finish().toHex());
}

QByteArray Sha256::of(QByteArrayView bytes) {
    Sha256 hash;
    hash.update(bytes);
    return hash.finish();
}

QString Sha256::hexOf(QByteArrayView bytes) {
    return QString::fromLatin1(of(bytes).toHex());
}

QString Sha256::hexOfFile(const QString &path, const std::function<bool()> &stop) {
    Sha256 hash;
    hash.updateFromFile(path, -1, stop);
    return hash.finishHex();
}

void Sha256::updateFromFile(const QString &path, qint64 length, const std::function<bool()> &stop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    constexpr qint64 blockSize = 1024 * 1024;
    QByteArray buffer(blockSize, Qt::Uninitialized);
    // A negative length becomes the largest count, so the end of the file stops the loop instead.
    for (qint64 left = length < 0 ? std::numeric_limits<qint64>::max() : length; left > 0;) {
        if (stop && stop())
            throw std::runtime_error("hashing stopped");
        const qint64 count = file.read(buffer.data(), std::min(left, blockSize));
        if (count < 0)
            throw std::runtime_error(file.errorString().toStdString());
        // End of file is the normal end when the whole file was asked for, but an error when an
        // exact length was.
        if (count == 0) {
            if (length < 0)
                return;
            throw std::runtime_error("the file is shorter than the bytes to hash");
        }
        update(QByteArrayView(buffer.constData(), count));
        left -= count;
    }
}

} // namespace transfer
