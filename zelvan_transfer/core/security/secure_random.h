#pragma once

#include <QByteArray>
#include <QString>

namespace transfer {

// Cryptographically secure randomness from the system's generator. Each function throws std::runtime_error
// when the generator fails, which a healthy system never does.

QByteArray secureRandomBytes(qsizetype count);

// A uniformly drawn integer in [0, bound); bound must be at least 1.
quint64 secureRandomBelow(quint64 bound);

// Base64url (RFC 4648 section 5) without '=' padding.
QString toBase64UrlNoPadding(const QByteArray &bytes);

// `byteCount` random bytes as Base64url without padding: 24 bytes give 32 characters, and 9 bytes give 12
// characters drawn evenly from letters, digits, '-' and '_'.
QString secureRandomBase64Url(qsizetype byteCount);

} // namespace transfer
