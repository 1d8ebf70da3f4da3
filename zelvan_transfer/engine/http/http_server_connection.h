#pragma once

// Internal to the HTTP core: one accepted connection and its read-parse-respond cycle.

#include "zelvan_transfer/engine/http/beast_glue.h"
#include "zelvan_transfer/engine/http/http_server.h"

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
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
    enum class State { Header, Body, Closing, Closed };

    void bodyClaimed();
    void schedulePump();

    void startRequest();
    void pump();
    bool pumpOnce();
    bool readSocket();
    void onHeaderDone();
    void onChunk(QByteArrayView chunk);
    // Runs code of the exchange's handler; what it throws becomes a 500 answer.
    template <class Code>
    void runHandlerCode(Code code);
    void deliverBodyEnd();
    void maybeNextRequest();
    void respond(HttpResponse response);
    void writeMore();
    void finishResponse();
    void refuseRequest(HttpStatus status);
    void closeAfterWrite();
    void armTimer(std::chrono::milliseconds timeout);

    QPointer<HttpServer> m_server;
    QTcpSocket *m_socket;
    HttpServerLimits m_limits;
    QTimer m_timer;
    State m_state = State::Header;

    QByteArray m_in;
    qsizetype m_inPos = 0;
    std::optional<beast_glue::http::request_parser<beast_glue::ChunkBody>> m_parser;
    // Header bytes the current request may still send.
    std::uint32_t m_headerBudget = 0;

    HttpExchange *m_exchange = nullptr;
    bool m_endDelivered = false;
    // The last call to the parser within the body asked for more bytes.
    bool m_bodyNeedsMore = false;
    bool m_continueSent = false;
    bool m_discarding = false;
    qint64 m_discarded = 0;

    bool m_writing = false;
    bool m_responseDone = false;
    bool m_closeAfterResponse = false;
    std::shared_ptr<HttpBodySource> m_responseSource;
    QByteArray m_responseHead; // held until the body source has its first bytes

    bool m_pumping = false;
    bool m_pumpAgain = false;
};

} // namespace transfer
