#include "zelvan_transfer/engine/http/http_server_connection.h"

#include "zelvan_transfer/core/exception_text.h"
#include "zelvan_transfer/engine/http/http_log.h"
#include "zelvan_transfer/engine/http/socket_flow.h"

#include <QSslSocket>

namespace transfer {

namespace http = beast_glue::http;

namespace {

constexpr qint64 kReadBlock = 256 * 1024;
constexpr qint64 kSocketReadBuffer = 1024 * 1024;
// Once the size 0 of the last chunk has been read, Beast reads that chunk's line again from its start with
// every later call until the trailer ends, and asserts that it has five bytes then ("0\r\n\r\n" is the
// shortest end of a chunked body): after a call that asked for more, the next one waits for that many.
constexpr qsizetype kShortestChunkTail = 5;

} // namespace

// How one request passes through the connection:
//
//   reading:  header ──► body ───────────────► done
//                          └──► discarding ──┘       (once answered before the body's end)
//   writing:  pending ──► writing ──► written
//
// The route's handler gets the exchange once the header is read and takes the body when it likes. Once the
// answer is written and the request read to its end, the next request follows on the same connection, or
// the connection closes when either side asked for that.

HttpServerConnection::Cycle::Cycle(std::uint32_t headerBytes)
    : headerBudget(headerBytes) {
    // Bodies are bounded by their route, not here. (The Beast of Debian 12 mishandles boost::none.)
    parser.body_limit(std::numeric_limits<std::uint64_t>::max());
}

HttpServerConnection::HttpServerConnection(QTcpSocket *socket, HttpServer *server)
    : QObject(server)
    , m_server(server)
    , m_socket(socket)
    , m_limits(server->limits()) {
    m_socket->setParent(this);
    // Bounds what Qt reads ahead while a handler holds the body back, so the peer is slowed down by
    // TCP instead of the data piling up here.
    m_socket->setReadBufferSize(kSocketReadBuffer);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        const char *what = m_wait == Wait::header  ? "the header"
                           : m_wait == Wait::close ? "closing"
                                                   : "the peer";
        fail(u"%1 timed out after %2 ms"_qs.arg(QLatin1StringView(what)).arg(m_deadline.interval()));
    });
    connect(m_socket, &QIODevice::readyRead, this, &HttpServerConnection::pump);
    socket_flow::onBytesWritten(m_socket, this, &HttpServerConnection::writeMore);
    const auto socketGone = [this] {
        // The peer hanging up is how a connection ends between requests, or once it is closing anyway.
        const bool betweenRequests = m_cycle->reading == Reading::header &&
                                     m_cycle->headerBudget == m_limits.headerBytes && m_inPos == m_in.size();
        fail(m_link == Link::closing || betweenRequests ? QString() : m_socket->errorString());
    };
    connect(m_socket, &QAbstractSocket::disconnected, this, socketGone);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, socketGone);
    m_cycle.emplace(m_limits.headerBytes);
    armDeadline();
}

HttpServerConnection::~HttpServerConnection() = default;

void HttpServerConnection::cut() {
    fail(u"the server closed"_qs);
}

// ---- reading the request

void HttpServerConnection::schedulePump() {
    if (m_pump != Pump::idle) {
        m_pump = Pump::again;
        return;
    }
    QMetaObject::invokeMethod(this, &HttpServerConnection::pump, Qt::QueuedConnection);
}

void HttpServerConnection::pump() {
    if (m_pump != Pump::idle) {
        m_pump = Pump::again;
        return;
    }
    do {
        m_pump = Pump::running;
        readRequest();
    } while (m_pump == Pump::again && m_link == Link::open);
    m_pump = Pump::idle;
    armDeadline();
}

// Reads and parses for as long as the request wants bytes and the peer has sent them.
void HttpServerConnection::readRequest() {
    while (m_link == Link::open && wantsBytes()) {
        const Cycle &cycle = *m_cycle;
        if (cycle.reading != Reading::header && cycle.parser.is_done()) {
            endBody();
            continue;
        }
        const qsizetype unread = m_in.size() - m_inPos;
        if (unread == 0 || (cycle.parserNeedsMore && unread < kShortestChunkTail)) {
            if (!readSocket())
                return;
            continue;
        }
        if (!parse())
            return;
    }
}

bool HttpServerConnection::wantsBytes() const {
    switch (m_cycle->reading) {
    case Reading::header:
    case Reading::discarding:
        return true;
    case Reading::body:
        return m_cycle->exchange && m_cycle->exchange->bodyFlows();
    case Reading::done:
        return false;
    }
    return false;
}

bool HttpServerConnection::readSocket() {
    const qint64 available = m_socket->bytesAvailable();
    if (available <= 0)
        return false;
    const qsizetype kept = m_in.size() - m_inPos;
    const qint64 want = std::min(available, kReadBlock);
    if (m_in.isDetached()) {
        m_in.remove(0, m_inPos);
        m_in.resize(kept + qsizetype(want));
    } else {
        // Whoever took pieces of the body may still hold the block: the unread rest moves to a new one,
        // sized to what is there, as the held ones are.
        QByteArray block(kept + qsizetype(want), Qt::Uninitialized);
        std::copy_n(m_in.constData() + m_inPos, kept, block.data());
        m_in = std::move(block);
    }
    m_inPos = 0;
    const qint64 got = m_socket->read(m_in.data() + kept, want);
    m_in.resize(kept + qsizetype(std::max<qint64>(got, 0)));
    if (got <= 0)
        return false;
    m_peerMoved = true;
    return true;
}

// Feeds the unread bytes to the parser; false when it can go no further for now.
bool HttpServerConnection::parse() {
    Cycle &cycle = *m_cycle;
    const bool inHeader = cycle.reading == Reading::header;
    // Beast measures the header only within one call (the request line and the fields each on their own),
    // and takes the fields that a call holds whole; so the whole header is counted here, across calls.
    if (inHeader)
        cycle.parser.header_limit(cycle.headerBudget);
    boost::beast::error_code ec;
    const std::size_t used = cycle.parser.put(
        boost::asio::buffer(m_in.constData() + m_inPos, std::size_t(m_in.size() - m_inPos)), ec);
    m_inPos += qsizetype(used);
    if (inHeader && used > cycle.headerBudget)
        ec = http::error::header_limit;
    else if (inHeader)
        cycle.headerBudget -= std::uint32_t(used);
    cycle.parserNeedsMore = !inHeader && ec == http::error::need_more;
    if (ec == http::error::need_more)
        return readSocket();
    if (ec == http::error::header_limit) {
        refuse(HttpStatus::requestHeaderFieldsTooLarge,
               u"its header is longer than %1 bytes"_qs.arg(m_limits.headerBytes));
        return false;
    }
    if (ec) {
        refuse(HttpStatus::badRequest, u"it is malformed (%1)"_qs.arg(QString::fromStdString(ec.message())));
        return false;
    }
    if (inHeader && cycle.parser.is_header_done()) {
        onHeaderDone();
    } else if (cycle.reading == Reading::discarding && cycle.discarded > m_limits.discardBytes) {
        // Too much is still coming: stop reading and close once the answer is out.
        cycle.keepAlive = false;
        cycle.reading = Reading::done;
        advance();
        return false;
    }
    return true;
}

void HttpServerConnection::onHeaderDone() {
    Cycle &cycle = *m_cycle;
    cycle.parser.eager(true);
    auto &message = cycle.parser.get();
    const QByteArrayView target(message.target().data(), qsizetype(message.target().size()));
    const qsizetype queryAt = target.indexOf('?');
    const auto query = FormQuery::decode(queryAt < 0 ? QByteArrayView() : target.sliced(queryAt + 1));
    if (!query)
        return refuse(HttpStatus::badRequest, u"its query is malformed"_qs);
    HttpRequest request;
    request.method = QByteArray(message.method_string().data(), qsizetype(message.method_string().size()));
    request.path = (queryAt < 0 ? target : target.first(queryAt)).toByteArray();
    request.query = *query;
    request.headers = beast_glue::headersOf(message.base());
    request.remoteAddress = m_socket->peerAddress();
    if (const auto *ssl = qobject_cast<const QSslSocket *>(m_socket))
        request.peerCertificate = ssl->peerCertificate();
    message.body() = [this](QByteArrayView chunk) { onChunk(chunk); };
    cycle.keepAlive = message.keep_alive();
    cycle.exchange.reset(new HttpExchange(std::move(request), this));
    cycle.reading = Reading::body;
    runHandlerCode([this](HttpExchange &exchange) {
        if (m_server)
            m_server->dispatch(&exchange);
    });
}

void HttpServerConnection::onChunk(QByteArrayView chunk) {
    if (m_cycle->reading == Reading::discarding) {
        m_cycle->discarded += chunk.size();
        return;
    }
    const bool inBlock =
        chunk.data() >= m_in.constData() && chunk.data() + chunk.size() <= m_in.constData() + m_in.size();
    const BodyPiece piece(chunk, inBlock ? m_in : QByteArray());
    runHandlerCode([&piece](HttpExchange &exchange) { exchange.m_onChunk(piece); });
}

void HttpServerConnection::endBody() {
    const bool discarded = m_cycle->reading == Reading::discarding;
    m_cycle->reading = Reading::done;
    if (!discarded) {
        runHandlerCode([](HttpExchange &exchange) {
            if (exchange.m_onEnd)
                exchange.m_onEnd();
        });
    }
    advance();
}

void HttpServerConnection::bodyClaimed() {
    const auto &parser = m_cycle->parser;
    if (!parser.is_done() && boost::beast::iequals(parser.get()[http::field::expect], "100-continue"))
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    schedulePump();
}

void HttpServerConnection::bodyFlowChanged() {
    if (wantsBytes())
        schedulePump();
    else
        armDeadline();
}

template <class Code>
void HttpServerConnection::runHandlerCode(Code code) {
    const QPointer<HttpExchange> exchange(m_cycle->exchange.get());
    if (!exchange)
        return;
    try {
        code(*exchange);
    } catch (...) {
        qCDebug(lcHttp) << "the handler of" << (exchange ? exchange->request().path : QByteArray())
                        << "failed:" << currentExceptionText();
        if (exchange)
            exchange->respond(HttpResponse::empty(HttpStatus::internalServerError));
    }
}

// ---- writing the answer

void HttpServerConnection::respond(HttpResponse response) {
    Cycle &cycle = *m_cycle;
    if (m_link != Link::open || cycle.writing != Writing::pending)
        return;
    // A request read to its end is answered at once rather than on a later turn of the loop, so the peer goes
    // on while this side does what follows its answer.
    const bool flushNow = cycle.reading == Reading::done;
    if (!flushNow) {
        cycle.reading = Reading::discarding;
        schedulePump();
    }
    http::response<http::empty_body> header;
    header.version(cycle.parser.is_header_done() ? cycle.parser.get().version() : 11);
    header.result(unsigned(response.status));
    if (response.status == HttpStatus::clientClosedRequest)
        header.reason("Client Closed Request");
    for (const auto &[name, value] : response.headers)
        header.insert(beast_glue::view(name), beast_glue::view(value));
    header.content_length(response.bodySource ? std::uint64_t(response.bodySource->size())
                                              : std::uint64_t(response.body.size()));
    header.keep_alive(cycle.keepAlive);
    if (response.bodySource) {
        cycle.answerHead = beast_glue::serializeHeader(header);
        cycle.answerSource = std::move(response.bodySource);
    } else {
        m_socket->write(beast_glue::serializeHeader(header));
        if (!response.body.isEmpty())
            m_socket->write(response.body);
    }
    cycle.writing = Writing::writing;
    // The flush may finish the answer, and start the next cycle, before writeMore.
    if (flushNow)
        m_socket->flush();
    writeMore();
}

void HttpServerConnection::writeMore() {
    if (m_link == Link::closed || m_cycle->writing != Writing::writing)
        return;
    Cycle &cycle = *m_cycle;
    m_peerMoved = true;
    try {
        socket_flow::fillFrom(m_socket, cycle.answerSource, cycle.answerHead,
                              [self = QPointer<HttpServerConnection>(this)] {
                                  if (self)
                                      self->writeMore();
                              });
    } catch (...) {
        // The header is already out; the peer learns of the failure from the cut.
        fail(u"the answer's body failed: "_qs + currentExceptionText());
        return;
    }
    if (!cycle.answerSource && socket_flow::pendingWrite(m_socket) == 0) {
        cycle.writing = Writing::written;
        advance();
    }
    armDeadline();
}

// ---- between requests

// Once the answer is out, the connection closes when either side asked for that; otherwise, once the
// request is read to its end, the next one starts.
void HttpServerConnection::advance() {
    if (m_link != Link::open || m_cycle->writing != Writing::written)
        return;
    if (!m_cycle->keepAlive) {
        closeAfterWrite();
        return;
    }
    if (m_cycle->reading != Reading::done)
        return;
    m_cycle.emplace(m_limits.headerBytes);
    // The new request's header time starts now, even when the last one's did too.
    m_wait = Wait::none;
    schedulePump();
}

// The request cannot be read on: it is answered with status (unless its handler answers first, or answered
// already), and the connection closes once the answer is out.
void HttpServerConnection::refuse(HttpStatus status, const QString &why) {
    qCDebug(lcHttp) << "refusing a request from" << m_socket->peerAddress().toString() << "as" << why;
    Cycle &cycle = *m_cycle;
    cycle.keepAlive = false;
    cycle.reading = Reading::done;
    const QPointer<HttpExchange> exchange(cycle.exchange.get());
    if (!exchange) {
        respond(HttpResponse::empty(status));
    } else if (!exchange->m_responded) {
        // The handler waits for the end of a body that will never come: it hears of it first, and may answer.
        Q_EMIT exchange->aborted(HttpExchange::Abort::malformed);
        if (exchange)
            exchange->respond(HttpResponse::empty(status));
    } else {
        advance();
    }
}

void HttpServerConnection::closeAfterWrite() {
    m_link = Link::closing;
    m_cycle->exchange.reset();
    m_socket->disconnectFromHost();
}

// ---- deadline and failure

// What the cycle waits for now. The header must be complete within its time, counted from when the
// connection began to wait for it; while a body or an answer moves, the peer may pause for the idle time;
// while the handler holds the body back or works on its answer, nothing is waited for.
HttpServerConnection::Wait HttpServerConnection::pendingWait() const {
    if (m_link != Link::open)
        return m_link == Link::closing ? Wait::close : Wait::none;
    if (m_cycle->reading == Reading::header)
        return Wait::header;
    return m_cycle->writing == Writing::writing || wantsBytes() ? Wait::peer : Wait::none;
}

// The one place the deadline is set, after every step: a new wait starts its time, and bytes that moved
// start the idle time afresh.
void HttpServerConnection::armDeadline() {
    const Wait wait = pendingWait();
    const bool restart = wait != m_wait || (wait == Wait::peer && m_peerMoved);
    m_wait = wait;
    m_peerMoved = false;
    if (!restart)
        return;
    switch (wait) {
    case Wait::none:
        m_deadline.stop();
        break;
    case Wait::header:
        m_deadline.start(m_limits.headerTimeout);
        break;
    case Wait::peer:
    case Wait::close:
        m_deadline.start(m_limits.idleTimeout);
        break;
    }
}

// The one way a connection ends early: a pending exchange hears that its connection is lost, the socket is
// dropped, and why is logged (a peer hanging up between requests or while closing needs no reason).
void HttpServerConnection::fail(const QString &why) {
    if (m_link == Link::closed)
        return;
    if (!why.isEmpty())
        qCDebug(lcHttp) << "dropping the connection from" << m_socket->peerAddress().toString() << "as"
                        << why;
    m_link = Link::closed;
    armDeadline();
    if (HttpExchange *exchange = m_cycle->exchange.get(); exchange && !exchange->m_responded)
        Q_EMIT exchange->aborted(HttpExchange::Abort::connectionLost);
    socket_flow::dropLater(m_socket);
    deleteLater();
}

} // namespace transfer
