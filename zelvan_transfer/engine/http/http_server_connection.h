#pragma once

// Internal to the HTTP core: one accepted connection and its read-parse-respond cycle.

#include "zelvan_transfer/engine/http/beast_glue.h"
#include "zelvan_transfer/engine/http/http_server.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <optional>

namespace transfer {

class HttpServerConnection : public QObject {
    Q_OBJECT

public:
    HttpServerConnection(QTcpSocket *socket, HttpServer *server);
    ~HttpServerConnection() override;

    // Cuts the connection at once; a pending exchange is aborted.
    void cut();

private:
    friend class HttpExchange;

    // What the request side waits for: its header, its body (handed to the handler while it flows, thrown
    // away once the request is answered), or nothing more.
    enum class Reading { header, body, discarding, done };
    // What the answer side waits for: the handler's answer, the socket taking it, or nothing more.
    enum class Writing { pending, writing, written };
    enum class Link { open, closing, closed };
    // What the deadline guards.
    enum class Wait { none, header, peer, close };
    enum class Pump { idle, running, again };

    struct DeleteLater {
        void operator()(QObject *object) const { object->deleteLater(); }
    };
    // One request's pass through the cycle; the next request gets a fresh one.
    struct Cycle {
        explicit Cycle(std::uint32_t headerBytes);
        Reading reading = Reading::header;
        Writing writing = Writing::pending;
        beast_glue::http::request_parser<beast_glue::ChunkBody> parser;
        std::uint32_t headerBudget; // header bytes the request may still send
        // The parser's last call within the body asked for more bytes.
        bool parserNeedsMore = false;
        bool keepAlive = true;
        qint64 discarded = 0;
        std::unique_ptr<HttpExchange, DeleteLater> exchange;
        std::shared_ptr<HttpBodySource> answerSource;
        QByteArray answerHead; // held until the body source has its first bytes
    };

    void pump();
    void schedulePump();
    void readRequest();
    bool wantsBytes() const;
    bool readSocket();
    bool parse();
    void onHeaderDone();
    void onChunk(QByteArrayView chunk);
    void endBody();
    void bodyClaimed();
    void bodyFlowChanged();

    // Runs code of the exchange's handler; what it throws becomes a 500 answer.
    template <class Code>
    void runHandlerCode(Code code);
    void respond(HttpResponse response);
    void writeMore();
    void advance();
    void refuse(HttpStatus status, const QString &why);
    void closeAfterWrite();

    Wait pendingWait() const;
    void armDeadline();
    void fail(const QString &why);

    QPointer<HttpServer> m_server;
    QTcpSocket *m_socket;
    HttpServerLimits m_limits;
    std::optional<Cycle> m_cycle;
    Link m_link = Link::open;
    Pump m_pump = Pump::idle;

    QByteArray m_in;
    qsizetype m_inPos = 0;

    QTimer m_deadline;
    Wait m_wait = Wait::none;
    // Bytes moved in either direction since the deadline was last set.
    bool m_peerMoved = false;
};

} // namespace transfer
