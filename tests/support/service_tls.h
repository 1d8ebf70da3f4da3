#pragma once

#include "tests/support/test_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>

// What the suites that call the fake service share: trust in its identity (tls_fixtures "service") and the
// end of the calls' network thread.
namespace service_tls {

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
// already be looking. Ended while the application lives, nothing of it is left over. For cleanupTestCase:
// ends the clients and waits until their thread is gone.
inline void endNetworkClients() {
    qDeleteAll(
        QCoreApplication::instance()->findChildren<QNetworkAccessManager *>(Qt::FindDirectChildrenOnly));
    QTRY_VERIFY_WITH_TIMEOUT(!networkThreadRuns(), 30000);
}

} // namespace service_tls
