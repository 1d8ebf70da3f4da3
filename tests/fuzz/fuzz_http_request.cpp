// The HTTP core as a peer meets it: bytes in, an answer out, on an in-memory socket. The first two bytes
// seed where the input is split into the pieces that arrive one by one (a header sent in small pieces is
// how an oversized one once got through); the rest is what the peer sends before it hangs up. Routes read a
// body whole, stream it, answer early and decode an offer, as the receiver's and Web Drop's do.

#include "fuzz_support.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"
#include "zelvan_transfer/engine/http/http_server.h"
#include "zelvan_transfer/engine/http/http_server_connection.h"

#include <QTcpSocket>
#include <QTimer>

using namespace transfer;

namespace {

// A connected socket whose peer is this process: what is fed arrives as if read from the network, and what
// the server writes is kept.
class MemorySocket : public QTcpSocket {
public:
    explicit MemorySocket(QByteArray &out)
        : m_out(out) {
        setSocketState(ConnectedState);
        setOpenMode(QIODevice::ReadWrite | QIODevice::Unbuffered);
    }
    void feed(QByteArrayView bytes) {
        m_in.append(bytes);
        Q_EMIT readyRead();
    }
    void hangUp() {
        if (state() == UnconnectedState)
            return;
        setSocketState(UnconnectedState);
        Q_EMIT disconnected();
    }
    qint64 bytesAvailable() const override { return m_in.size() - m_read; }
    qint64 bytesToWrite() const override { return 0; }
    void disconnectFromHost() override {
        setOpenMode(NotOpen);
        hangUp();
    }
    void close() override { disconnectFromHost(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 count = std::min(maxSize, bytesAvailable());
        std::memcpy(data, m_in.constData() + m_read, std::size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *data, qint64 size) override {
        if (state() != ConnectedState)
            return -1;
        m_out.append(data, size);
        QMetaObject::invokeMethod(
            this, [this, size] { Q_EMIT bytesWritten(size); }, Qt::QueuedConnection);
        return size;
    }

private:
    QByteArray m_in;
    qint64 m_read = 0;
    QByteArray &m_out;
};

void addRoutes(HttpServer &server) {
    server.route("POST", "/json", [](HttpExchange *exchange) {
        exchange->readBody(64 * 1024, [exchange](QByteArray body) {
            const auto json = parseJson(body);
            const bool offer = json && json->is_object() && decodePrepareUploadRequest(*json, u"10.0.0.7"_qs);
            exchange->respond(HttpResponse::empty(offer ? HttpStatus::ok : HttpStatus::badRequest));
        });
    });
    server.route("POST", "/stream", [](HttpExchange *exchange) {
        auto received = std::make_shared<qint64>(0);
        exchange->streamBody([received](QByteArrayView chunk) { *received += chunk.size(); },
                             [exchange, received] {
                                 HttpResponse response = HttpResponse::empty(HttpStatus::ok);
                                 response.body = QByteArray::number(*received);
                                 exchange->respond(response);
                             });
    });
    server.route("POST", "/early", [](HttpExchange *exchange) {
        exchange->respond(HttpResponse::empty(HttpStatus::forbidden));
    });
    server.route("GET", "/query", [](HttpExchange *exchange) {
        exchange->respond(
            HttpResponse::json(HttpStatus::ok, {{"x", exchange->request().queryValue(u"x"_qs)}}));
    });
}

// Small enough that inputs of a few KiB reach past it.
constexpr quint32 kHeaderLimit = 512;

void settle() {
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::ensureApplication();
    if (size < 2)
        return 0;
    unsigned seed = data[0] << 8 | data[1];
    const QByteArrayView input = fuzz::bytes(data + 2, size - 2);

    QByteArray written;
    {
        HttpServer server;
        server.setLimits({.headerBytes = kHeaderLimit});
        addRoutes(server);
        auto *socket = new MemorySocket(written);
        const QPointer<MemorySocket> alive(socket);
        const QPointer<HttpServerConnection> connection(new HttpServerConnection(socket, &server));
        for (qsizetype at = 0; at < input.size() && alive;) {
            seed = seed * 1103515245u + 12345u;
            const qsizetype piece = seed % 3 == 0 ? input.size() - at : qsizetype(1 + (seed >> 8) % 64);
            socket->feed(input.sliced(at, std::min(piece, input.size() - at)));
            at += piece;
            settle();
        }
        if (alive)
            socket->hangUp();
        settle();
        // Whatever state the request was in, the peer hanging up ends the connection.
        FUZZ_CHECK(!connection);
    }
    settle();

    // An answer is an HTTP answer; a request whose header is larger than the limit never gets a success.
    if (!written.isEmpty())
        FUZZ_CHECK(written.startsWith("HTTP/1.1 ") || written.startsWith("HTTP/1.0 "));
    const qsizetype headerEnd = input.indexOf("\r\n\r\n");
    if (headerEnd < 0 || headerEnd > qsizetype(kHeaderLimit))
        FUZZ_CHECK(!written.startsWith("HTTP/1.1 200") && !written.startsWith("HTTP/1.0 200"));
    return 0;
}
