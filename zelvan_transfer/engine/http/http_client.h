#pragma once

#include "zelvan_transfer/engine/http/http_message.h"

#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace transfer {

// The answer is not HTTP as expected, or its body is longer than allowed.
class HttpProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The request ended because HttpClient::abort() was called.
class HttpClientAborted : public std::runtime_error {
public:
    HttpClientAborted()
        : std::runtime_error("HttpClientAborted: the request was aborted") {}
};

struct HttpClientOptions {
    bool tls = false;
    // Lower-case hexadecimal SHA-256 of the DER certificate the server must present; empty accepts any.
    QString pinnedFingerprint{};
    // Presented to the server when set, so it can tell who is calling.
    QSslCertificate localCertificate{};
    QSslKey localKey{};
    // Opening the connection, TLS handshake included.
    std::chrono::milliseconds connectTimeout{10'000};
    // Waiting for the answer once the request is sent, and the longest stall while sending its body.
    std::chrono::milliseconds answerTimeout{60'000};
    qint64 maxResponseBody = 16 * 1024 * 1024;
};

struct HttpClientRequest {
    QByteArray method;
    QByteArray target; // path and query, already percent-encoded
    HttpHeaders headers;
    QByteArray body;
    // When set, the body is streamed from here instead of taken from `body`.
    std::shared_ptr<HttpBodySource> bodySource;
};

struct HttpClientResponse {
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    std::optional<QByteArray> header(QByteArrayView name) const { return findHeader(headers, name); }
};

// The engine's own HTTP/1.1 client on one connection to one server: Beast serializes the request and
// parses the answer; a body source is read only as fast as the socket drains. A kept-alive connection
// serves the next request. An answer that arrives before the body is sent ends the request at once.
class HttpClient : public QObject {
    Q_OBJECT

public:
    // Exactly one of the two is set. `error` holds TransferTimeoutException, SocketException or
    // TlsHandshakeException (a pinned certificate that does not match included), HttpProtocolError,
    // HttpClientAborted, or whatever the body source threw.
    using Done = std::function<void(std::optional<HttpClientResponse> response, std::exception_ptr error)>;

    HttpClient(const QString &host, quint16 port, HttpClientOptions options, QObject *parent = nullptr);
    ~HttpClient() override;

    // One request at a time; done is called once, always later on the event loop, never from send().
    void send(HttpClientRequest request, Done done);
    // Drops the connection at once; a request under way ends with HttpClientAborted.
    void abort();
    // The SHA-256 fingerprint of the certificate the server presented, once a TLS connection is open.
    const QString &peerFingerprint() const { return m_peerFingerprint; }

private:
    struct Exchange;
    void openConnection();
    void onConnected();
    void writeRequest();
    void writeBody();
    void readAnswer();
    void onSocketError();
    void fail(std::exception_ptr error);
    void complete(std::optional<HttpClientResponse> response, std::exception_ptr error, bool reusable);

    QString m_host;
    quint16 m_port;
    std::string m_hostField;
    HttpClientOptions m_options;
    QPointer<QTcpSocket> m_socket;
    bool m_ready = false;
    bool m_inSend = false; // done must not run inside send()
    QString m_peerFingerprint;
    QTimer m_timer;
    std::unique_ptr<Exchange> m_exchange;
};

} // namespace transfer
