/*
 * Accepts TCP or TLS sockets, wraps each in a connection object and runs the handler registered
 * for a request's method and path. The connection parses the request and passes an exchange to
 * dispatch; the handler takes the body through that exchange and answers on it. Exchange methods
 * mostly record state and then notify the connection, which does the reading and writing.
 * Connections are children of the server, which is how close finds them.
 */
#include "zelvan_transfer/engine/http/http_server.h"

#include "zelvan_transfer/engine/http/http_log.h"
#include "zelvan_transfer/engine/http/http_server_connection.h"

#include <QSslSocket>
#include <stdexcept>

namespace transfer {

HttpExchange::HttpExchange(HttpRequest request, HttpServerConnection *connection)
    : QObject(connection)
    , m_request(std::move(request))
    , m_connection(connection) {}

void HttpExchange::streamBody(ChunkHandler onChunk, std::function<void()> onEnd) {
    if (m_bodyClaimed)
        throw std::logic_error("the body of this request is already being read");
    m_bodyClaimed = true;
    m_onChunk = std::move(onChunk);
    m_onEnd = std::move(onEnd);
    // Pieces come later from the connection's read loop, not from within this call.
    m_connection->bodyClaimed();
}

void HttpExchange::readBody(qint64 maxBytes, std::function<void(QByteArray)> onBody) {
    // Shared because both callbacks need the same buffer and outlive this function.
    auto body = std::make_shared<QByteArray>();
    streamBody(
        [this, body, maxBytes](QByteArrayView chunk) {
            // Checked before appending, so the buffer never exceeds maxBytes: with a limit of 10
            // and 8 bytes held, a piece of 2 fits and one of 3 gets 413.
            if (body->size() + chunk.size() > maxBytes) {
                respond(HttpResponse::empty(HttpStatus::payloadTooLarge));
                return;
            }
            body->append(chunk);
        },
        [this, body, onBody = std::move(onBody)] {
            if (!m_responded)
                onBody(std::move(*body));
        });
}

void HttpExchange::pauseBody() {
    if (m_paused)
        return;
    m_paused = true;
    // With the body held back, the connection stops its idle deadline unless an answer is being
    // written.
    m_connection->bodyFlowChanged();
}

void HttpExchange::resumeBody() {
    if (!m_paused)
        return;
    m_paused = false;
    m_connection->bodyFlowChanged();
}

void HttpExchange::respond(HttpResponse response) {
    if (m_responded)
        return;
    // Set before the call, since the connection may finish the answer inside it and let go of this
    // exchange; touch no member afterwards.
    m_responded = true;
    m_connection->respond(std::move(response));
}

class HttpServer::Listener : public QTcpServer {
public:
    explicit Listener(HttpServer *owner)
        : QTcpServer(owner)
        , m_owner(owner) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_owner->acceptSocket(descriptor); }

private:
    HttpServer *m_owner;
};

HttpServer::HttpServer(QObject *parent)
    : QObject(parent) {}

HttpServer::~HttpServer() {
    close();
}

void HttpServer::route(const QByteArray &method, const QByteArray &path, Handler handler) {
    // The key looks like "GET /info"; registering the same pair again replaces the handler.
    m_routes.insert(method + ' ' + path, std::move(handler));
}

void HttpServer::listen(quint16 preferredPort, std::optional<QSslConfiguration> tls) {
    // Runs first, so a failed listen leaves the server closed, not on its old port.
    close();
    auto *listener = new Listener(this);
    if (!listener->listen(QHostAddress::AnyIPv4, preferredPort) &&
        !listener->listen(QHostAddress::AnyIPv4, 0)) {
        // Copied out before the listener that holds the text is deleted.
        const std::string error = listener->errorString().toStdString();
        delete listener;
        throw std::runtime_error("cannot listen: " + error);
    }
    m_tls = std::move(tls);
    m_listener = listener;
}

bool HttpServer::isListening() const {
    return m_listener && m_listener->isListening();
}

quint16 HttpServer::port() const {
    return isListening() ? m_listener->serverPort() : 0;
}

void HttpServer::close() {
    // The listener goes first so nothing new is accepted during the cuts; the QPointer then reads
    // null, which makes a repeated close harmless.
    delete m_listener.data();
    for (auto *connection : findChildren<HttpServerConnection *>(Qt::FindDirectChildrenOnly))
        connection->cut();
}

void HttpServer::acceptSocket(qintptr descriptor) {
    QTcpSocket *socket = m_tls ? new QSslSocket : new QTcpSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        qCDebug(lcHttp) << "dropping an incoming connection:" << socket->errorString();
        // The socket has no parent until a connection adopts it, so it is deleted by hand here.
        delete socket;
        return;
    }
    // An answer is small and its client waits for it; see HttpClient::openConnection.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto *ssl = qobject_cast<QSslSocket *>(socket);
    if (ssl) {
        ssl->setSslConfiguration(*m_tls);
        // Clients are not vetted by any authority: a certificate they present only ever counts through
        // its fingerprint, which the route compares with what the client claims.
        connect(ssl, &QSslSocket::sslErrors, ssl, [ssl] { ssl->ignoreSslErrors(); });
    }
    // Created before the handshake starts, so its signal handlers are already attached.
    new HttpServerConnection(socket, this);
    if (ssl)
        ssl->startServerEncryption();
}

void HttpServer::dispatch(HttpExchange *exchange) {
    const HttpRequest &request = exchange->request();
    const auto route = m_routes.constFind(request.method + ' ' + request.path);
    // A copy, so the callable survives even if it changes the routes while running.
    const Handler handler = route != m_routes.constEnd() ? *route : m_fallback;
    if (handler)
        handler(exchange);
    else
        exchange->respond(HttpResponse::empty(HttpStatus::notFound));
}

} // namespace transfer
