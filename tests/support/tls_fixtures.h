#pragma once

#include "tests/support/fixture_files.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

// The TLS identities of the tests, each a certificate and its key in tests/support/fixtures as
// "<who>-cert.pem" and "<who>-key.pem": the peers "peer_a" and "peer_b" (RSA), "server" and "client" (EC),
// and "service", the maker's service on 127.0.0.1 (EC).
namespace tls_fixtures {

inline QSslCertificate certificate(const QString &who) {
    return QSslCertificate(fixture_files::read(u"support"_qs, who + u"-cert.pem"_qs), QSsl::Pem);
}

// The key is read with the algorithm of its certificate's public key.
inline QSslKey key(const QString &who) {
    return QSslKey(fixture_files::read(u"support"_qs, who + u"-key.pem"_qs),
                   certificate(who).publicKey().algorithm(), QSsl::Pem);
}

// A server's side of the handshake as `who`, asking clients for a certificate without requiring one.
inline QSslConfiguration serving(const QString &who) {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate(who));
    config.setPrivateKey(key(who));
    config.setPeerVerifyMode(QSslSocket::QueryPeer);
    return config;
}

} // namespace tls_fixtures
