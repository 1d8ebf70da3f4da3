#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

namespace transfer {

// The device's long-lived TLS identity: an RSA key and a self-signed certificate kept as two PEM files.
// Peers never ask an authority about it; the certificate's fingerprint is what identifies the device.
class TlsIdentity {
public:
    TlsIdentity(QString certPem, QString keyPem, QString fingerprint)
        : m_certPem(std::move(certPem))
        , m_keyPem(std::move(keyPem))
        , m_fingerprint(std::move(fingerprint)) {}

    // The certificate exactly as in "cert.pem".
    const QString &certPem() const { return m_certPem; }
    // The PKCS#1 private key exactly as in "key.pem".
    const QString &keyPem() const { return m_keyPem; }
    // 64 lower-case hexadecimal digits: the SHA-256 of the certificate's DER bytes.
    const QString &fingerprint() const { return m_fingerprint; }

    // Our certificate and key, with no trusted roots. Throws std::runtime_error when either does not parse.
    QSslConfiguration toSecurityContext() const;

    // Loads the identity stored in `folder` ("cert.pem", "key.pem"), or makes a new one on a worker thread
    // and stores it there when a file is missing or the pair is unusable (bad PEM, a key that is not the
    // certificate's). Throws when the folder cannot be made, a present file cannot be read, or the new
    // files cannot be written: a readable identity is never replaced because of a passing I/O error.
    static QCoro::Task<TlsIdentity> loadOrGenerate(QString folder);

    // The fingerprint of any certificate, e.g. one a peer presented in a handshake.
    static QString fingerprintOfX509(const QSslCertificate &certificate);

private:
    QString m_certPem;
    QString m_keyPem;
    QString m_fingerprint;
};

// What the key-generation worker hands back: the same three texts.
struct GeneratedIdentity {
    QString certPem;
    QString keyPem;
    QString fingerprint;
};

// A new RSA-2048 key and its self-signed certificate, valid from five minutes before `now` for 3650 days.
// Takes a second or so: run it off the event loop.
GeneratedIdentity generateIdentity(const QDateTime &now = QDateTime::currentDateTimeUtc());

} // namespace transfer
