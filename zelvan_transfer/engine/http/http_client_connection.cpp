/*
 * Turns the signals of one QTcpSocket or QSslSocket into awaitable open and send calls. Each call
 * parks its callback in m_done; socket and timer signals then move it along, and finish reports
 * the outcome through that callback, so one operation can be pending at a time. A send needs a
 * connection that open has made ready: it writes the header, pumpBody feeds the body as the socket
 * drains, and onReadyRead parses the answer into m_lastResponse. m_exchange exists only while a
 * request is under way, which is how the slots tell a request from an open or an idle connection.
 */
#include "zelvan_transfer/engine/http/http_client_connection.h"

#include "zelvan_transfer/engine/http/completion.h"

#include <QCryptographicHash>
#include <QNetworkProxy>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/http.hpp>
#include <string>

namespace transfer {

namespace http = boost::beast::http;

namespace {

// Blocks handed to the socket per read of the body source, and how much may wait in the socket's buffers
// (plain and encrypted together) before the source is asked for more.
constexpr qint64 kBodyBlock = 256 * 1024;
// The limit is tested before each read, so the last block may carry the backlog past it, to just
// under 4 MiB plus 256 KiB with full blocks.
constexpr qint64 kHighWater = 4 * 1024 * 1024;
// An answer whose header is longer makes the parser report an error, which ends the request as
// Protocol.
constexpr std::uint32_t kMaxAnswerHeader = 16 * 1024;

// The view borrows the bytes, so the array must outlive it.
boost::beast::string_view view(const QByteArray &bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Produces the request line and fields only; the body is written separately, and bodySize must
// match what is sent after it.
QByteArray serializeHeader(const HttpClientRequest &request, const HttpEndpoint &endpoint, qint64 bodySize) {
    const auto verb = http::string_to_verb(view(request.method));
    http::request<http::empty_body> message{verb, std::string(request.target.constData(), request.target.size()),
                                            11};
    message.set(http::field::host, (endpoint.host + u':' + QString::number(endpoint.port)).toStdString());
    // Since set replaces a field of the same name, a header listed twice keeps its last value, and
    // a Host from the caller wins over the one above. The length comes after the loop so that no
    // caller's header can override it.
    for (const auto &[name, value] : request.headers)
        message.set(view(name), view(value));
    message.content_length(static_cast<std::uint64_t>(bodySize));

    http::request_serializer<http::empty_body> serializer{message};
    // Split mode makes the serializer stop at the end of the header, the point the loop waits for.
    serializer.split(true);
    QByteArray out;
    boost::beast::error_code error;
    while (!serializer.is_header_done()) {
        serializer.next(error, [&](boost::beast::error_code &, const auto &buffers) {
            const std::string text = boost::beast::buffers_to_string(buffers);
            out.append(text.data(), static_cast<qsizetype>(text.size()));
            // Without consume the serializer would offer the same bytes again and the loop would
            // not advance.
            serializer.consume(text.size());
        });
        if (error)
            throw HttpClientError(HttpClientError::Kind::Protocol, QString::fromStdString(error.message()));
    }
    return out;
}

// Formats a limit for messages: 1500 ms becomes "1.5" and 10000 ms becomes "10".
QString seconds(std::chrono::milliseconds limit) {
    return QString::number(static_cast<double>(limit.count()) / 1000.0);
}

} // namespace

HttpClientError::HttpClientError(Kind kind, const QString &message)
    : std::runtime_error(message.toStdString()), m_kind(kind) {}

struct HttpClientConnection::Exchange {
    std::unique_ptr<HttpBodySource> body;
    // Bytes still to be pulled from the source; stays 0 when the body came ready-made in the
    // request.
    qint64 bodyLeft = 0;
    // Set when the whole body has been handed to the socket, though part of it may still wait in
    // the buffers there.
    bool bodyDone = false;
    HttpAnswerLimits limits;
    http::response_parser<http::string_body> parser;
    // Received bytes the parser has not consumed yet; any left once the answer is complete rule
    // out reuse.
    QByteArray inbox;
};

HttpClientConnection::HttpClientConnection(HttpEndpoint endpoint, std::optional<HttpClientIdentity> identity,
                                           QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_identity(std::move(identity)), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
}

// A pending open or send is failed first, so its caller still gets an outcome.
HttpClientConnection::~HttpClientConnection() {
    if (m_done)
        fail(HttpClientError::Kind::Aborted, u"connection closed"_qs);
    dropSocket();
}

// m_ready is set only after the handshake and the pin check, and m_reusable falls when the stream
// is out of step, so a connected socket alone is not enough.
bool HttpClientConnection::isOpen() const {
    return m_socket && m_ready && m_reusable && m_socket->state() == QAbstractSocket::ConnectedState;
}

QCoro::Task<void> HttpClientConnection::open(std::chrono::milliseconds timeout) {
    const Outcome error = co_await Completion<Outcome>(
        [this, timeout](std::function<void(Outcome)> done) { startOpen(timeout, std::move(done)); });
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<HttpClientResponse> HttpClientConnection::send(HttpClientRequest request,
                                                           std::unique_ptr<HttpBodySource> body,
                                                           HttpAnswerLimits limits) {
    const Outcome error = co_await Completion<Outcome>([&](std::function<void(Outcome)> done) {
        startSend(std::move(request), std::move(body), limits, std::move(done));
    });
    if (error)
        std::rethrow_exception(error);
    // The outcome says only whether the request worked; onReadyRead has left the answer itself in
    // m_lastResponse.
    co_return std::move(m_lastResponse);
}

void HttpClientConnection::abort() {
    if (m_done)
        fail(HttpClientError::Kind::Aborted, u"aborted"_qs);
    else
        dropSocket();
}

void HttpClientConnection::startOpen(std::chrono::milliseconds timeout, std::function<void(Outcome)> done) {
    m_done = std::move(done);
    // A usable connection is kept and the callback runs before this method returns; the timeout
    // plays no part.
    if (isOpen()) {
        finish(nullptr);
        return;
    }
    dropSocket();
    // The previous connection may have left this false, and isOpen would then reject the new one
    // too.
    m_reusable = true;
    m_peerFingerprint.clear();

    QAbstractSocket *socket = nullptr;
    if (m_endpoint.tls) {
        auto *ssl = new QSslSocket(this);
        QSslConfiguration config = ssl->sslConfiguration();
        // Peers use self-signed certificates: no authority is consulted, the pin decides in onConnected.
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        config.setProtocol(QSsl::TlsV1_2OrLater);
        if (m_identity) {
            config.setLocalCertificate(m_identity->certificate);
            config.setPrivateKey(m_identity->key);
        }
        ssl->setSslConfiguration(config);
        connect(ssl, &QSslSocket::encrypted, this, &HttpClientConnection::onConnected);
        // With TLS the backlog shrinks in two stages, plain bytes and then encrypted ones.
        // pumpBody counts both, so it must also wake when encrypted bytes leave.
        connect(ssl, &QSslSocket::encryptedBytesWritten, this, &HttpClientConnection::pumpBody);
        socket = ssl;
    } else {
        socket = new QTcpSocket(this);
        connect(socket, &QAbstractSocket::connected, this, &HttpClientConnection::onConnected);
    }
    socket->setProxy(QNetworkProxy::NoProxy);
    connect(socket, &QAbstractSocket::errorOccurred, this, &HttpClientConnection::onSocketError);
    connect(socket, &QIODevice::readyRead, this, &HttpClientConnection::onReadyRead);
    connect(socket, &QAbstractSocket::disconnected, this, &HttpClientConnection::onDisconnected);
    connect(socket, &QIODevice::bytesWritten, this, &HttpClientConnection::pumpBody);
    m_socket = socket;

    // Open and send share this timer; the handler of the previous operation has to go, or it would
    // fire as well.
    m_timer->disconnect();
    connect(m_timer, &QTimer::timeout, this, [this, timeout] {
        fail(HttpClientError::Kind::Timeout, u"connection not established within "_qs + seconds(timeout) + u" s"_qs);
    });
    m_timer->start(timeout);

    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        ssl->connectToHostEncrypted(m_endpoint.host, m_endpoint.port);
    else
        socket->connectToHost(m_endpoint.host, m_endpoint.port);
}

void HttpClientConnection::onConnected() {
    if (auto *ssl = qobject_cast<QSslSocket *>(m_socket)) {
        m_peerFingerprint = QString::fromLatin1(ssl->peerCertificate().digest(QCryptographicHash::Sha256).toHex());
        const QString pin = m_endpoint.pinnedFingerprint.toLower();
        // toHex yields lower-case digits, hence the lowered pin: "AB12" matches "ab12". The
        // fingerprint is stored before the comparison, so it can still be read after a mismatch.
        if (!pin.isEmpty() && m_peerFingerprint != pin) {
            fail(HttpClientError::Kind::Tls, u"the server presented certificate "_qs + m_peerFingerprint +
                                                 u", not the pinned "_qs + pin);
            return;
        }
    }
    // Turns off Nagle's algorithm, which could hold back a small last block until the peer
    // acknowledges earlier data.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_ready = true;
    if (m_done && !m_exchange)
        finish(nullptr);
}

void HttpClientConnection::startSend(HttpClientRequest request, std::unique_ptr<HttpBodySource> body,
                                     HttpAnswerLimits limits, std::function<void(Outcome)> done) {
    m_done = std::move(done);
    if (!isOpen()) {
        fail(HttpClientError::Kind::Connection, u"connection is not open"_qs);
        return;
    }
    auto exchange = std::make_unique<Exchange>();
    exchange->limits = limits;
    exchange->parser.body_limit(static_cast<std::uint64_t>(limits.maxBody));
    exchange->parser.header_limit(kMaxAnswerHeader);
    // Eager parsing lets one put continue past the header into the body instead of stopping
    // between them.
    exchange->parser.eager(true);
    // A body source takes precedence; request.body is then neither counted nor sent.
    const qint64 bodySize = body ? body->size() : request.body.size();
    QByteArray header;
    try {
        header = serializeHeader(request, m_endpoint, bodySize);
    } catch (...) {
        // Nothing has been written yet, so the connection stays usable and only this request ends.
        finish(std::current_exception());
        return;
    }
    m_socket->write(header);
    if (body) {
        exchange->body = std::move(body);
        exchange->bodyLeft = bodySize;
    } else {
        m_socket->write(request.body);
    }
    m_exchange = std::move(exchange);

    m_timer->disconnect();
    // Reading m_exchange here relies on finish stopping the timer whenever it clears the exchange.
    connect(m_timer, &QTimer::timeout, this, [this] {
        fail(HttpClientError::Kind::Timeout,
             u"no answer within "_qs + seconds(m_exchange->limits.timeout) + u" s"_qs);
    });
    m_timer->start(limits.timeout);
    // Also needed without a source: this call marks a ready-made body as done once the backlog is
    // below the limit.
    pumpBody();
}

void HttpClientConnection::pumpBody() {
    if (!m_exchange || m_exchange->bodyDone || !m_socket)
        return;
    Exchange &exchange = *m_exchange;
    // A body that stalls for as long as the answer may take counts as a time-out too.
    m_timer->start(exchange.limits.timeout);
    auto *ssl = qobject_cast<QSslSocket *>(m_socket);
    try {
        // A 600 KiB source goes out as 256, 256 and 88 KiB if each read fills its request; the
        // next pass finds bodyLeft at 0 and releases the source. When the backlog reaches the
        // limit first, the loop ends and a later written signal resumes it.
        while (m_socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0) < kHighWater) {
            if (exchange.bodyLeft == 0) {
                exchange.bodyDone = true;
                exchange.body.reset();
                return;
            }
            const QByteArray block = exchange.body->read(std::min(kBodyBlock, exchange.bodyLeft));
            // The announced length has already gone out, so a source that ends early or returns
            // too much would break the framing of the request.
            if (block.isEmpty() || block.size() > exchange.bodyLeft) {
                fail(HttpClientError::Kind::Protocol, u"request body does not match its length"_qs);
                return;
            }
            exchange.bodyLeft -= block.size();
            m_socket->write(block);
        }
    } catch (...) {
        // The source's own exception reaches the caller unchanged. The socket goes because the
        // server still expects the rest of the body.
        dropSocket();
        finish(std::current_exception());
    }
}

void HttpClientConnection::onReadyRead() {
    if (!m_socket)
        return;
    const QByteArray data = m_socket->readAll();
    if (!m_exchange) {
        m_reusable = false; // bytes nobody asked for: the connection is out of step
        return;
    }
    Exchange &exchange = *m_exchange;
    exchange.inbox.append(data);
    boost::beast::error_code error;
    while (!exchange.inbox.isEmpty() && !exchange.parser.is_done()) {
        const std::size_t used = exchange.parser.put(
            boost::asio::const_buffer(exchange.inbox.constData(), static_cast<std::size_t>(exchange.inbox.size())),
            error);
        exchange.inbox.remove(0, static_cast<qsizetype>(used));
        // The parser needs more input, as with half a header; unconsumed bytes stay in the inbox
        // and are offered again with the next arrival.
        if (error == http::error::need_more)
            break;
        if (error) {
            fail(HttpClientError::Kind::Protocol, u"malformed answer: "_qs + QString::fromStdString(error.message()));
            return;
        }
    }
    if (!exchange.parser.is_done())
        return;
    const auto &message = exchange.parser.get();
    m_lastResponse.status = static_cast<int>(message.result_int());
    m_lastResponse.body = QByteArray(message.body().data(), static_cast<qsizetype>(message.body().size()));
    // An answer that came before the whole body was sent leaves the stream unusable for another request.
    m_reusable = message.keep_alive() && exchange.bodyDone && exchange.inbox.isEmpty();
    // The message lives inside the exchange, so status and body had to be copied out before this.
    m_exchange.reset();
    if (!m_reusable)
        dropSocket();
    // Comes last because the callback may start the next request on this object, which must by
    // then see whether the connection survived.
    finish(nullptr);
}

void HttpClientConnection::onSocketError() {
    if (!m_socket)
        return;
    const auto error = m_socket->error();
    // A close by the peer may be the regular end of an answer without a length, so it is judged
    // there rather than failed here.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onDisconnected();
        return;
    }
    const QString text = m_socket->errorString();
    // Nobody is waiting for a result; the next open will make a new connection.
    if (!m_done) {
        dropSocket();
        return;
    }
    switch (error) {
    case QAbstractSocket::SslHandshakeFailedError:
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        fail(HttpClientError::Kind::Tls, text);
        break;
    case QAbstractSocket::SocketTimeoutError:
        fail(HttpClientError::Kind::Timeout, text);
        break;
    default:
        fail(HttpClientError::Kind::Connection, text);
    }
}

void HttpClientConnection::onDisconnected() {
    if (!m_socket)
        return;
    // Bytes that arrived before the close may still complete the answer, and handling them may
    // drop the socket, hence the second check.
    if (m_socket->bytesAvailable() > 0)
        onReadyRead();
    if (!m_socket)
        return;
    m_ready = false;
    if (!m_done) {
        dropSocket();
        return;
    }
    if (m_exchange && m_exchange->parser.is_header_done()) {
        // An answer without a length ends with the connection.
        boost::beast::error_code error;
        // Tells the parser that the stream has ended. A body without a length is complete then,
        // while one that announced 100 bytes and got 60 gives an error and ends as a Connection
        // failure.
        m_exchange->parser.put_eof(error);
        if (!error && m_exchange->parser.is_done()) {
            m_reusable = false;
            // The parser is done, so this call skips parsing and goes on to deliver the answer.
            onReadyRead();
            return;
        }
    }
    fail(HttpClientError::Kind::Connection, u"connection closed by the peer"_qs);
}

// The socket is dropped before the callback runs, so the caller finds the connection closed and
// may reopen it straight away.
void HttpClientConnection::fail(HttpClientError::Kind kind, const QString &message) {
    dropSocket();
    finish(std::make_exception_ptr(HttpClientError(kind, message)));
}

void HttpClientConnection::finish(Outcome outcome) {
    m_timer->stop();
    m_exchange.reset();
    if (!m_done)
        return;
    // The callback is moved out and the member cleared before the call, because it may start
    // another operation that sets m_done anew.
    auto done = std::move(m_done);
    m_done = nullptr;
    done(std::move(outcome));
}

void HttpClientConnection::dropSocket() {
    m_ready = false;
    if (!m_socket)
        return;
    // Clearing the member and disconnecting first keeps signals raised by abort from re-entering
    // the slots here. Deletion is deferred because this often runs inside one of the socket's own
    // signals.
    QAbstractSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace transfer
