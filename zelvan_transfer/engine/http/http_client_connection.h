#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QAbstractSocket;
class QTimer;

namespace transfer {

// Where a client connection goes. With `tls`, the server's certificate is accepted exactly when the
// lower-case hexadecimal SHA-256 of its DER bytes equals `pinnedFingerprint`; an empty pin accepts any
// certificate and is meant only for callers that check the answer against the certificate themselves.
struct HttpEndpoint {
    QString host;
    quint16 port = 0;
    bool tls = false;
    QString pinnedFingerprint;
};

// The certificate and key this device presents when a server asks for a client certificate.
struct HttpClientIdentity {
    QSslCertificate certificate;
    QSslKey key;
};

class HttpClientError : public std::runtime_error {
public:
    enum class Kind { Timeout, Tls, Connection, Protocol, Aborted };
    HttpClientError(Kind kind, const QString &message);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// A request body that is pulled block by block as the socket drains, so large files never sit in memory.
// `read` returns the next block (empty at the end) and may throw to abort the request.
class HttpBodySource {
public:
    virtual ~HttpBodySource() = default;
    virtual qint64 size() const = 0;
    virtual QByteArray read(qint64 maxBytes) = 0;
};

struct HttpClientRequest {
    QByteArray method;
    QByteArray target; // path and query, already encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body; // used when no body source is given
};

struct HttpClientResponse {
    int status = 0;
    QByteArray body;
};

struct HttpAnswerLimits {
    std::chrono::milliseconds timeout;
    qint64 maxBody = 64 * 1024;
};

// One HTTP/1.1 connection to a peer over plain TCP or pinned TLS. The certificate is checked as soon as
// the handshake ends, before any byte of a request is written. Requests run one after another; the
// connection is reused while the server keeps it alive. `abort` drops it at once and fails what is pending.
class HttpClientConnection : public QObject {
    Q_OBJECT
public:
    HttpClientConnection(HttpEndpoint endpoint, std::optional<HttpClientIdentity> identity,
                         QObject *parent = nullptr);
    ~HttpClientConnection() override;

    const HttpEndpoint &endpoint() const { return m_endpoint; }
    bool isOpen() const;
    // The fingerprint of the certificate the server presented (TLS only, after `open`).
    QString peerFingerprint() const { return m_peerFingerprint; }

    QCoro::Task<void> open(std::chrono::milliseconds timeout);
    QCoro::Task<HttpClientResponse> send(HttpClientRequest request, std::unique_ptr<HttpBodySource> body,
                                         HttpAnswerLimits limits);
    void abort();

private:
    using Outcome = std::exception_ptr;
    struct Exchange;

    void startOpen(std::chrono::milliseconds timeout, std::function<void(Outcome)> done);
    void startSend(HttpClientRequest request, std::unique_ptr<HttpBodySource> body, HttpAnswerLimits limits,
                   std::function<void(Outcome)> done);
    void onConnected();
    void onSocketError();
    void onReadyRead();
    void onDisconnected();
    void pumpBody();
    void finish(Outcome outcome);
    void fail(HttpClientError::Kind kind, const QString &message);
    void dropSocket();

    HttpEndpoint m_endpoint;
    std::optional<HttpClientIdentity> m_identity;
    QAbstractSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    bool m_ready = false;
    bool m_reusable = true;
    QString m_peerFingerprint;
    std::function<void(Outcome)> m_done;
    std::unique_ptr<Exchange> m_exchange;
    HttpClientResponse m_lastResponse;
};

} // namespace transfer
