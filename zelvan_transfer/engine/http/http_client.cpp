#include "zelvan_transfer/engine/http/http_client.h"

#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/core/transfer/io_errors.h"
#include "zelvan_transfer/engine/http/beast_glue.h"
#include "zelvan_transfer/engine/http/http_answer_reader.h"
#include "zelvan_transfer/engine/http/http_log.h"
#include "zelvan_transfer/engine/http/socket_flow.h"

#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>

namespace transfer {

namespace http = beast_glue::http;

struct HttpClient::Exchange {
    Exchange(HttpClientRequest sent, Done whenDone, qint64 maxAnswerBody)
        : request(std::move(sent))
        , done(std::move(whenDone))
        , answer(maxAnswerBody) {}

    HttpClientRequest request;
    Done done;
    HttpAnswerReader answer;
    QByteArray head; // the header, held until the body source has its first bytes
    bool sending = false;
    bool bodySent = false;
};

HttpClient::HttpClient(const QString &host, quint16 port, HttpClientOptions options, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_port(port)
    , m_hostField(u"%1:%2"_qs.arg(host).arg(port).toStdString())
    , m_options(std::move(options)) {
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        const QString what = m_ready ? u"waiting for %1:%2 to answer"_qs : u"connecting to %1:%2"_qs;
        const auto limit = m_ready ? m_options.answerTimeout : m_options.connectTimeout;
        fail(std::make_exception_ptr(TransferTimeoutException(
            u"%1 timed out after %2 ms"_qs.arg(what.arg(m_host).arg(m_port)).arg(limit.count()))));
    });
}

HttpClient::~HttpClient() {
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void HttpClient::send(HttpClientRequest request, Done done) {
    if (m_exchange)
        throw std::logic_error("the HTTP client already has a request under way");
    m_exchange = std::make_unique<Exchange>(std::move(request), std::move(done), m_options.maxResponseBody);
    if (!m_socket || !m_ready) {
        openConnection();
        return;
    }
    // On an open connection the request goes out at once, without waiting for the socket's queued flush,
    // so the peer starts on it while this loop writes the next ones. An end it meets on the way (the flush
    // runs the socket's signals) still reaches done on a later turn of the loop.
    m_inSend = true;
    writeRequest();
    if (m_socket)
        m_socket->flush();
    m_inSend = false;
}

void HttpClient::abort() {
    if (m_exchange)
        fail(std::make_exception_ptr(HttpClientAborted()));
    else if (m_socket)
        complete(std::nullopt, nullptr, false);
}

void HttpClient::openConnection() {
    if (m_socket)
        socket_flow::dropLater(m_socket);
    m_ready = false;
    QTcpSocket *socket = nullptr;
    if (m_options.tls) {
        auto *ssl = new QSslSocket(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        // No authority vouches for peers; the pinned fingerprint is checked as soon as the handshake ends.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        if (!m_options.localCertificate.isNull()) {
            config.setLocalCertificate(m_options.localCertificate);
            config.setPrivateKey(m_options.localKey);
        }
        ssl->setSslConfiguration(config);
        connect(ssl, &QSslSocket::encrypted, this, &HttpClient::onConnected);
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::connected, this, &HttpClient::onConnected);
    }
    socket->setProxy(QNetworkProxy::NoProxy);
    // A request waits for its answer: Nagle's algorithm would hold a small last write until the peer's
    // delayed acknowledgement, some 40 ms later.
    connect(socket, &QAbstractSocket::connected, socket,
            [socket] { socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    connect(socket, &QIODevice::readyRead, this, &HttpClient::readAnswer);
    socket_flow::onBytesWritten(socket, this, &HttpClient::writeBody);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpClient::onSocketError);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpClient::onSocketError);
    m_socket = socket;
    m_timer.start(m_options.connectTimeout);
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        ssl->connectToHostEncrypted(m_host, m_port);
    else
        socket->connectToHost(m_host, m_port);
}

void HttpClient::onConnected() {
    if (auto *ssl = qobject_cast<QSslSocket *>(m_socket.data())) {
        const QString pinned = m_options.pinnedFingerprint.toLower();
        const QString presented = Sha256::hexOf(ssl->peerCertificate().toDer());
        m_peerFingerprint = presented;
        if (!pinned.isEmpty() && presented != pinned) {
            fail(std::make_exception_ptr(TlsHandshakeException(
                u"the server presented the certificate %1, not %2"_qs.arg(presented, pinned))));
            return;
        }
    }
    m_ready = true;
    m_timer.stop();
    writeRequest();
}

void HttpClient::writeRequest() {
    if (!m_exchange || !m_ready || m_exchange->sending || m_exchange->bodySent)
        return;
    const HttpClientRequest &request = m_exchange->request;
    http::request<http::empty_body> header;
    header.version(11);
    header.method_string(beast_glue::view(request.method));
    header.target(beast_glue::view(request.target));
    header.set(http::field::host, m_hostField);
    for (const auto &[name, value] : request.headers)
        header.insert(beast_glue::view(name), beast_glue::view(value));
    header.content_length(request.bodySource ? std::uint64_t(request.bodySource->size())
                                             : std::uint64_t(request.body.size()));
    if (request.bodySource) {
        m_exchange->head = beast_glue::serializeHeader(header);
    } else {
        m_socket->write(beast_glue::serializeHeader(header));
        if (!request.body.isEmpty())
            m_socket->write(request.body);
    }
    m_exchange->sending = true;
    writeBody();
}

void HttpClient::writeBody() {
    if (!m_exchange || !m_exchange->sending)
        return;
    m_timer.start(m_options.answerTimeout);
    auto &source = m_exchange->request.bodySource;
    try {
        socket_flow::fillFrom(m_socket, source, m_exchange->head, [self = QPointer<HttpClient>(this)] {
            if (self)
                self->writeBody();
        });
    } catch (...) {
        complete(std::nullopt, std::current_exception(), false);
        return;
    }
    if (!source) {
        m_exchange->sending = false;
        m_exchange->bodySent = true;
    }
}

void HttpClient::readAnswer() {
    if (!m_exchange) {
        // Nothing is expected on an idle connection: it cannot be trusted for the next request.
        qCDebug(lcHttp) << "dropping the idle connection to" << m_host << m_port << "that sent unasked bytes";
        complete(std::nullopt, nullptr, false);
        return;
    }
    bool answered = false;
    try {
        answered = m_exchange->answer.read(m_socket->readAll());
    } catch (const HttpProtocolError &) {
        fail(std::current_exception());
        return;
    }
    if (answered) {
        const HttpAnswerReader &answer = m_exchange->answer;
        complete(answer.response(), nullptr, m_exchange->bodySent && answer.leavesConnectionReusable());
    }
}

void HttpClient::onSocketError() {
    if (!m_exchange) {
        qCDebug(lcHttp) << "the idle connection to" << m_host << m_port
                        << "ended:" << m_socket->errorString();
        complete(std::nullopt, nullptr, false);
        return;
    }
    // What arrived before the error counts, also while the body is still going out: a server that answers
    // early and closes resets the connection under an answer that is already here.
    readAnswer();
    if (!m_exchange)
        return; // the last bytes completed the answer or broke it
    // An answer without a length ends with the connection.
    if (m_socket->state() != QAbstractSocket::ConnectedState && m_exchange->answer.readEnd()) {
        complete(m_exchange->answer.response(), nullptr, false);
        return;
    }
    fail(socketError(*m_socket));
}

void HttpClient::fail(std::exception_ptr error) {
    complete(std::nullopt, error, false);
}

void HttpClient::complete(std::optional<HttpClientResponse> response, std::exception_ptr error,
                          bool reusable) {
    m_timer.stop();
    if (!reusable && m_socket) {
        socket_flow::dropLater(m_socket);
        m_socket = nullptr;
        m_ready = false;
    }
    const std::unique_ptr<Exchange> exchange = std::move(m_exchange);
    if (!exchange || !exchange->done)
        return;
    if (!m_inSend) {
        exchange->done(std::move(response), error);
        return;
    }
    QMetaObject::invokeMethod(
        this,
        [done = std::move(exchange->done), response = std::move(response), error]() mutable {
            done(std::move(response), error);
        },
        Qt::QueuedConnection);
}

} // namespace transfer
