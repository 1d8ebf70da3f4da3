#pragma once

#include "tests/support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

// What the suites that call the fake service share: its TLS identity, trust in it, and the end of the
// calls' network thread.
namespace service_tls {

// The fake service's TLS identity: a self-signed certificate for 127.0.0.1, from the fixtures folder beside
// this header.
inline QSslConfiguration serviceIdentity() {
    const QString fixtures = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + u"/fixtures"_qs;
    QFile certificate(fixtures + u"/service-cert.pem"_qs);
    QFile key(fixtures + u"/service-key.pem"_qs);
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        qFatal("service fixtures missing");
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(certificate.readAll()));
    tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
    return tls;
}

// Makes the calls trust `certificate` while the object lives.
class TrustedCertificate {
public:
    explicit TrustedCertificate(const QSslCertificate &certificate)
        : m_previous(QSslConfiguration::defaultConfiguration()) {
        QSslConfiguration trusting = m_previous;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedCertificate() { QSslConfiguration::setDefaultConfiguration(m_previous); }

private:
    QSslConfiguration m_previous;
};

// Whether Qt's network thread (named "QNetworkAccessManager thread", cut to 15 bytes) still runs.
inline bool networkThreadRuns() {
    const QDir tasks(u"/proc/self/task"_qs);
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (test_files::read(tasks.filePath(task + u"/comm"_qs)).startsWith("QNetworkAccessM"))
            return true;
    }
    return false;
}

// The calls' shared client ends with the application, but its network thread ends detached after it,
// closing connections and freeing its OpenSSL state while the process exits, when the leak check may
// already be looking. Ended while the application lives, nothing of it is left over. For cleanupTestCase.
inline void endNetworkClients() {
    qDeleteAll(QCoreApplication::instance()->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly));
}

} // namespace service_tls
