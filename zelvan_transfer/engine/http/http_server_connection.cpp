#include "zelvan_transfer/engine/http/http_server_connection.h"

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

HttpServerConnection::HttpServerConnection(QTcpSocket *socket, HttpServer *server)
    : QObject(server)
    , m_server(server)
    , m_socket(socket)
    , m_limits(server->limits()) {
    m_socket->setParent(this);
    // Bounds what Qt reads ahead while a handler holds the body back, so the peer is slowed down by
    // TCP instead of the data piling up here.
    m_socket->setReadBufferSize(kSocketReadBuffer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpServerConnection::cut);
    connect(m_socket, &QIODevice::readyRead, this, &HttpServerConnection::pump);
    socket_flow::onBytesWritten(m_socket, this, &HttpServerConnection::writeMore);
    connect(m_socket, &QAbstractSocket::disconnected, this, &HttpServerConnection::cut);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &HttpServerConnection::cut);
    startRequest();
}

HttpServerConnection::~HttpServerConnection() = default;

void HttpServerConnection::cut() {
    if (m_state == State::Closed)
        return;
    m_state = State::Closed;
    m_timer.stop();
    if (HttpExchange *exchange = std::exchange(m_exchange, nullptr)) {
        if (!exchange->m_responded)
            Q_EMIT exchange->aborted(HttpExchange::Abort::connectionLost);
        exchange->deleteLater();
    }
    m_socket->abort();
    deleteLater();
}

void HttpServerConnection::armTimer(std::chrono::milliseconds timeout) {
    m_timer.start(timeout);
}

void HttpServerConnection::startRequest() {
    m_parser.emplace();
    m_headerBudget = m_limits.headerBytes;
    // Bodies are bounded by their route, not here. (The Beast of Debian 12 mishandles boost::none.)
    m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    m_endDelivered = false;
    m_bodyNeedsMore = false;
    m_continueSent = false;
    m_discarding = false;
    m_discarded = 0;
    m_writing = false;
    m_responseDone = false;
    m_closeAfterResponse = false;
    m_responseSource.reset();
    m_responseHead.clear();
    m_state = State::Header;
    armTimer(m_limits.headerTimeout);
}

void HttpServerConnection::schedulePump() {
    if (m_pumping) {
        m_pumpAgain = true;
        return;
    }
    QMetaObject::invokeMethod(this, &HttpServerConnection::pump, Qt::QueuedConnection);
}

void HttpServerConnection::pump() {
    if (m_pumping) {
        m_pumpAgain = true;
        return;
    }
    m_pumping = true;
    do {
        m_pumpAgain = false;
        while (pumpOnce()) {
        }
    } while (m_pumpAgain && m_state != State::Closed);
    m_pumping = false;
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
    if (m_state == State::Body)
        armTimer(m_limits.idleTimeout);
    return true;
}

bool HttpServerConnection::pumpOnce() {
    if (m_state == State::Closing || m_state == State::Closed)
        return false;
    if (m_state == State::Body) {
        if (m_endDelivered)
            return false;
        const bool consuming =
            m_discarding || (m_exchange && m_exchange->m_bodyClaimed && !m_exchange->m_paused);
        if (!consuming) {
            if (!m_writing)
                m_timer.stop();
            return false;
        }
        if (m_parser->is_done()) {
            deliverBodyEnd();
            return true;
        }
    }
    if (m_inPos == m_in.size() && !readSocket()) {
        if (m_state == State::Body && !m_timer.isActive())
            armTimer(m_limits.idleTimeout);
        return false;
    }
    if (m_state == State::Body && m_bodyNeedsMore && m_in.size() - m_inPos < kShortestChunkTail) {
        if (readSocket())
            return true;
        if (!m_timer.isActive())
            armTimer(m_limits.idleTimeout);
        return false;
    }
    boost::beast::error_code ec;
    // Beast measures the header only within one call (the request line and the fields each on their own),
    // and takes the fields that a call holds whole; so the whole header is counted here, across calls.
    if (m_state == State::Header)
        m_parser->header_limit(m_headerBudget);
    const std::size_t used = m_parser->put(
        boost::asio::buffer(m_in.constData() + m_inPos, std::size_t(m_in.size() - m_inPos)), ec);
    m_inPos += qsizetype(used);
    if (m_state == State::Header) {
        if (used > m_headerBudget) {
            refuseRequest(HttpStatus::requestHeaderFieldsTooLarge);
            return false;
        }
        m_headerBudget -= std::uint32_t(used);
    }
    m_bodyNeedsMore = m_state == State::Body && ec == http::error::need_more;
    if (ec == http::error::need_more)
        return readSocket();
    if (ec) {
        refuseRequest(ec == http::error::header_limit ? HttpStatus::requestHeaderFieldsTooLarge
                                                      : HttpStatus::badRequest);
        return false;
    }
    if (m_state == State::Header && m_parser->is_header_done())
        onHeaderDone();
    else if (m_discarding && m_discarded > m_limits.discardBytes) {
        // Too much is still coming: stop reading and close once the answer is out.
        m_closeAfterResponse = true;
        m_endDelivered = true;
        maybeNextRequest();
        return false;
    }
    return m_state != State::Closed;
}

void HttpServerConnection::onHeaderDone() {
    m_timer.stop();
    m_parser->eager(true);
    auto &message = m_parser->get();
    const auto target = message.target();
    const auto queryAt = target.find('?');
    HttpRequest request;
    request.method = QByteArray(message.method_string().data(), qsizetype(message.method_string().size()));
    request.path = QByteArray(target.data(), qsizetype(queryAt == target.npos ? target.size() : queryAt));
    if (queryAt != target.npos)
        request.query.setQuery(
            QString::fromUtf8(target.data() + queryAt + 1, qsizetype(target.size() - queryAt - 1)));
    request.headers = beast_glue::headersOf(message.base());
    request.remoteAddress = m_socket->peerAddress();
    if (const auto *ssl = qobject_cast<const QSslSocket *>(m_socket))
        request.peerCertificate = ssl->peerCertificate();
    message.body() = [this](QByteArrayView chunk) { onChunk(chunk); };
    if (!message.keep_alive())
        m_closeAfterResponse = true;
    m_exchange = new HttpExchange(std::move(request), this);
    m_state = State::Body;
    if (m_server)
        m_server->dispatch(m_exchange);
}

void HttpServerConnection::bodyClaimed() {
    const auto &message = m_parser->get();
    const auto expect = message[http::field::expect];
    if (!m_continueSent && !m_parser->is_done() && boost::beast::iequals(expect, "100-continue")) {
        m_continueSent = true;
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    }
    schedulePump();
}

void HttpServerConnection::onChunk(QByteArrayView chunk) {
    if (m_discarding) {
        m_discarded += chunk.size();
        return;
    }
    const bool inBlock =
        chunk.data() >= m_in.constData() && chunk.data() + chunk.size() <= m_in.constData() + m_in.size();
    const BodyPiece piece(chunk, inBlock ? m_in : QByteArray());
    runHandlerCode([&piece](HttpExchange &exchange) { exchange.m_onChunk(piece); });
}

template <class Code>
void HttpServerConnection::runHandlerCode(Code code) {
    HttpExchange *exchange = m_exchange;
    if (!exchange)
        return;
    const QPointer<HttpExchange> alive(exchange);
    try {
        code(*exchange);
    } catch (...) {
        if (alive)
            exchange->respond(HttpResponse::empty(HttpStatus::internalServerError));
    }
}

void HttpServerConnection::deliverBodyEnd() {
    m_endDelivered = true;
    if (!m_writing)
        m_timer.stop();
    if (!m_discarding) {
        runHandlerCode([](HttpExchange &exchange) {
            if (exchange.m_onEnd)
                exchange.m_onEnd();
        });
    }
    maybeNextRequest();
}

void HttpServerConnection::respond(HttpResponse response) {
    if (m_state != State::Body && m_state != State::Header)
        return;
    if (!m_endDelivered) {
        m_discarding = true;
        schedulePump();
    }
    const bool headerDone = m_parser->is_header_done();
    http::response<http::empty_body> header;
    header.version(headerDone ? m_parser->get().version() : 11);
    header.result(unsigned(response.status));
    if (response.status == HttpStatus::clientClosedRequest)
        header.reason("Client Closed Request");
    for (const auto &[name, value] : response.headers)
        header.insert(beast_glue::view(name), beast_glue::view(value));
    header.content_length(response.bodySource ? std::uint64_t(response.bodySource->size())
                                              : std::uint64_t(response.body.size()));
    header.keep_alive(!m_closeAfterResponse);
    if (response.bodySource) {
        m_responseHead = beast_glue::serializeHeader(header);
        m_responseSource = std::move(response.bodySource);
    } else {
        m_socket->write(beast_glue::serializeHeader(header));
        if (!response.body.isEmpty())
            m_socket->write(response.body);
    }
    m_writing = true;
    writeMore();
}

void HttpServerConnection::writeMore() {
    if (!m_writing || m_state == State::Closed)
        return;
    armTimer(m_limits.idleTimeout);
    try {
        socket_flow::fillFrom(m_socket, m_responseSource, m_responseHead,
                              [self = QPointer<HttpServerConnection>(this)] {
                                  if (self)
                                      self->writeMore();
                              });
    } catch (...) {
        // The header is already out; the peer learns of the failure from the cut.
        cut();
        return;
    }
    if (!m_responseSource && socket_flow::pendingWrite(m_socket) == 0)
        finishResponse();
}

void HttpServerConnection::finishResponse() {
    m_writing = false;
    m_responseDone = true;
    m_timer.stop();
    if (m_closeAfterResponse)
        closeAfterWrite();
    else
        maybeNextRequest();
}

void HttpServerConnection::maybeNextRequest() {
    if (!m_responseDone || !m_endDelivered || m_state == State::Closed)
        return;
    if (m_closeAfterResponse) {
        closeAfterWrite();
        return;
    }
    if (HttpExchange *exchange = std::exchange(m_exchange, nullptr))
        exchange->deleteLater();
    startRequest();
    schedulePump();
}

void HttpServerConnection::refuseRequest(HttpStatus status) {
    m_closeAfterResponse = true;
    m_endDelivered = true;
    if (!m_exchange) {
        respond(HttpResponse::empty(status));
    } else if (!m_exchange->m_responded) {
        // The handler waits for the end of a body that will never come: it hears of it first, and may answer.
        const QPointer<HttpExchange> exchange(m_exchange);
        Q_EMIT exchange->aborted(HttpExchange::Abort::malformed);
        if (exchange)
            exchange->respond(HttpResponse::empty(status));
    } else if (m_responseDone) {
        closeAfterWrite();
    }
}

void HttpServerConnection::closeAfterWrite() {
    if (m_state == State::Closing || m_state == State::Closed)
        return;
    m_state = State::Closing;
    if (HttpExchange *exchange = std::exchange(m_exchange, nullptr))
        exchange->deleteLater();
    armTimer(m_limits.idleTimeout);
    m_socket->disconnectFromHost();
}

} // namespace transfer
