/*
 * Draws random bytes from OpenSSL and shapes them into integers or URL-safe text. The other random
 * functions get their bytes from the first one, so its exception on failure reaches their callers
 * too.
 */
#include "zelvan_transfer/core/security/secure_random.h"

#include <cstring>
#include <limits>
#include <openssl/rand.h>
#include <stdexcept>

namespace transfer {

QByteArray secureRandomBytes(qsizetype count) {
    QByteArray bytes(count, Qt::Uninitialized);
    // The size is tested first because RAND_bytes takes an int, and a larger count would be cut by
    // the cast.
    if (count > std::numeric_limits<int>::max() ||
        RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), int(count)) != 1)
        throw std::runtime_error("the secure random generator failed");
    return bytes;
}

quint64 secureRandomBelow(quint64 bound) {
    if (bound == 0)
        throw std::invalid_argument("secureRandomBelow needs a bound of at least 1");
    // Draws at or above the largest multiple of bound are redrawn, so every result is equally likely.
    const quint64 limit = std::numeric_limits<quint64>::max() - std::numeric_limits<quint64>::max() % bound;
    for (;;) {
        quint64 draw = 0;
        const QByteArray bytes = secureRandomBytes(sizeof draw);
        std::memcpy(&draw, bytes.constData(), sizeof draw);
        // With a bound of 10, the six highest of the 2^64 values are redrawn; keeping them would
        // favour the remainders 0 to 5.
        if (draw < limit)
            return draw % bound;
    }
}

QString toBase64UrlNoPadding(const QByteArray &bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString secureRandomBase64Url(qsizetype byteCount) {
    return toBase64UrlNoPadding(secureRandomBytes(byteCount));
}

} // namespace transfer
