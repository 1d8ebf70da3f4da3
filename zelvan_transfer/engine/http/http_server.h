#pragma once

#include "zelvan_transfer/engine/http/http_message.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <optional>

namespace transfer {

class HttpServerConnection;

struct HttpServerLimits {
    // Request line and fields together.
    quint32 headerBytes = 16 * 1024;
    // From the moment a connection waits for a request until that request's header is complete; a
    // keep-alive connection that stays silent this long is closed too.
    std::chrono::milliseconds headerTimeout{30'000};
    // Longest pause of the peer while the server reads a body or writes an answer.
    std::chrono::milliseconds idleTimeout{60'000};
    // Body bytes read and thrown away after an answer that came before the end of its request; past
    // this the connection is closed instead.
    qint64 discardBytes = 1024 * 1024;
};

// A piece of a request body, and the block it was read in: keeping a copy of `block` keeps the piece's
// bytes without copying them. `block` is null when the piece lies elsewhere.
struct BodyPiece : QByteArrayView {
    BodyPiece(QByteArrayView bytes, QByteArray owner)
        : QByteArrayView(bytes)
        , block(std::move(owner)) {}
    QByteArray block;
};

// One request and its answer. The connection owns it and deletes it once the answer is written or the
// connection is gone; handlers that answer later hold it through a QPointer.
class HttpExchange : public QObject {
    Q_OBJECT

public:
    using ChunkHandler = std::function<void(const BodyPiece &chunk)>;
    // Why a request broke off: the peer went away (or fell silent), or its body stopped making sense.
    enum class Abort { connectionLost, malformed };
    Q_ENUM(Abort)

    const HttpRequest &request() const { return m_request; }

    // Hands the body over piece by piece (each piece valid only during the call), then calls onEnd once
    // after the last byte. Call at most one of streamBody and readBody, once.
    void streamBody(ChunkHandler onChunk, std::function<void()> onEnd);
    // Collects the whole body; a body longer than maxBytes is answered 413 and onBody is not called.
    void readBody(qint64 maxBytes, std::function<void(QByteArray body)> onBody);
    // No piece of the body is handed over while paused: the peer is slowed down instead.
    void pauseBody();
    void resumeBody();

    // Sends the answer; only the first call counts. An answer given before the body was read to its end
    // stops the body: the rest is discarded, or the connection closed after the answer when it is long.
    void respond(HttpResponse response);
    bool hasResponded() const { return m_responded; }

Q_SIGNALS:
    // The request broke off before it was answered: the connection ended, or the rest of the body cannot be
    // read (malformed; the connection then answers 400 unless the handler answers at once, and closes).
    void aborted(transfer::HttpExchange::Abort why);

private:
    friend class HttpServerConnection;
    HttpExchange(HttpRequest request, HttpServerConnection *connection);
    bool bodyFlows() const { return m_bodyClaimed && !m_paused; }

    HttpRequest m_request;
    HttpServerConnection *m_connection;
    ChunkHandler m_onChunk;
    std::function<void()> m_onEnd;
    bool m_bodyClaimed = false;
    bool m_paused = false;
    bool m_responded = false;
};

// The small HTTP/1.1 server that both the peer receiver (over TLS) and Web Drop (plain) stand on.
// Requests are routed by exact method and path; the route's handler decides how to read the body.
class HttpServer : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<void(HttpExchange *exchange)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    void setLimits(const HttpServerLimits &limits) { m_limits = limits; }
    const HttpServerLimits &limits() const { return m_limits; }

    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    // Answers requests that no route matches; without one they get 404.
    void setFallback(Handler handler) { m_fallback = std::move(handler); }

    // Listens on every IPv4 address: on the preferred port, or on a free port when that one cannot be
    // bound. With a TLS configuration the listener speaks HTTPS. Throws std::runtime_error when no port
    // can be bound. Listening again first closes the current listener.
    void listen(quint16 preferredPort, std::optional<QSslConfiguration> tls = std::nullopt);
    bool isListening() const;
    quint16 port() const;
    // Stops listening and cuts every open connection; pending exchanges are aborted.
    void close();

private:
    class Listener;
    friend class HttpServerConnection;
    // Runs the route's handler; the connection answers 500 for what it throws.
    void dispatch(HttpExchange *exchange);
    void acceptSocket(qintptr descriptor);

    HttpServerLimits m_limits;
    QHash<QByteArray, Handler> m_routes; // method + ' ' + path
    Handler m_fallback;
    std::optional<QSslConfiguration> m_tls;
    QPointer<Listener> m_listener;
};

} // namespace transfer
