/*
 * Streams a generated GET request to a local server and reports the answer. FloodingRequest hands
 * out the bytes in order and keeps the position; the socket's written signals call feed, which
 * asks for more as the buffers drain. An answer after the full request, a disconnect, an error or
 * the two-minute limit ends the event loop, and the result is printed after that. The lambdas
 * capture the command's locals by reference, which holds because the loop runs inside the command.
 */
#include "bench/lan_bench/header_flood_command.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSslSocket>
#include <QTimer>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace {

// Produces the request on demand, so a header of any size never has to be in memory whole.
class FloodingRequest {
public:
    // The field bytes are rounded down to whole 8-byte fields, so 100 becomes 96 and the header
    // never ends inside a field. The 2 is the closing blank line. m_total is worked out from
    // m_head, so m_head has to stay declared before it.
    FloodingRequest(const QByteArray &path, qint64 fieldBytes)
        : m_head("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n")
        , m_total(m_head.size() + fieldBytes / kField.size() * kField.size() + 2) {}

    qint64 sent() const { return m_sent; }
    bool done() const { return m_sent >= m_total; }
    // m_sent is a position in a request that exists only as a rule: the head, then repeated
    // fields, then the last CRLF. Each turn copies from one of these parts, at most one field at a
    // time. The remainder lets a cut field go on where it stopped: 11 bytes into the fields, 11 %
    // 8 = 3 resumes at ": b". At the end the result is shorter than maxBytes, or empty.
    QByteArray next(qint64 maxBytes) {
        const qint64 fieldsEnd = m_total - 2;
        QByteArray out;
        while (out.size() < maxBytes && !done()) {
            const qint64 room = maxBytes - out.size();
            QByteArray bit;
            if (m_sent < m_head.size())
                bit = m_head.mid(m_sent, room);
            else if (m_sent < fieldsEnd)
                bit =
                    kField.mid((m_sent - m_head.size()) % kField.size(), std::min(room, fieldsEnd - m_sent));
            else
                bit = QByteArray("\r\n").mid(m_sent - fieldsEnd, room);
            out += bit;
            m_sent += bit.size();
        }
        return out;
    }

private:
    static inline const QByteArray kField = "X-A: b\r\n";
    QByteArray m_head;
    qint64 m_total;
    qint64 m_sent = 0;
};

// Under TLS, bytes leave the plain buffer for the encrypted one before they reach the network, so
// only the sum shows that everything has left.
qint64 pending(const QSslSocket &socket) {
    return socket.bytesToWrite() + socket.encryptedBytesToWrite();
}

} // namespace

int runHeaderFloodCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.addOptions({{u"port"_qs, u"Port on 127.0.0.1."_qs, u"N"_qs},
                       {u"tls"_qs, u"Speak TLS (the peer receiver)."_qs},
                       {u"bytes"_qs, u"Bytes of header fields (32 MiB)."_qs, u"N"_qs, u"33554432"_qs},
                       {u"piece"_qs, u"Bytes per write, each after the last has left (0: one stream)."_qs,
                        u"N"_qs, u"0"_qs},
                       {u"path"_qs, u"Request path."_qs, u"PATH"_qs, u"/api/localsend/v2/info"_qs}});
    // The parser skips the first entry as the program name, so the command's name takes that
    // place; without it the first option would be lost.
    if (!parser.parse(QStringList{u"header-flood"_qs} + arguments) || !parser.isSet(u"port"_qs)) {
        std::fprintf(stderr,
                     "usage: lan_bench header-flood --port N [--tls] [--bytes N] [--piece N] [--path P]\n");
        return 2;
    }
    const qint64 piece = parser.value(u"piece"_qs).toLongLong();
    FloodingRequest request(parser.value(u"path"_qs).toUtf8(), parser.value(u"bytes"_qs).toLongLong());
    QSslSocket socket;
    QByteArray answer;
    QElapsedTimer clock;
    QTimer::singleShot(120'000, &socket, [&socket] { socket.abort(); });

    // Keeps about a megabyte in flight in one stream; in pieces, hands over the next only once the last has
    // left, so every piece reaches the server as a read of its own.
    const auto feed = [&] {
        if (socket.state() != QAbstractSocket::ConnectedState)
            return;
        if (piece > 0) {
            // Both written signals call feed, so several timers can be waiting for the same
            // drained buffer. Each checks again when it fires: the first one writes, and the
            // others then find bytes pending and do nothing.
            if (pending(socket) == 0 && !request.done())
                QTimer::singleShot(1, &socket, [&] {
                    if (socket.state() == QAbstractSocket::ConnectedState && pending(socket) == 0)
                        socket.write(request.next(piece));
                });
            return;
        }
        while (pending(socket) < 1024 * 1024 && !request.done())
            socket.write(request.next(256 * 1024));
    };
    QObject::connect(&socket, &QSslSocket::bytesWritten, feed);
    QObject::connect(&socket, &QSslSocket::encryptedBytesWritten, feed);
    QObject::connect(&socket, &QSslSocket::readyRead, [&] {
        answer += socket.readAll();
        // A server that took the whole header answers and keeps the connection: the answer is all there is.
        if (request.done() && answer.contains("\r\n\r\n"))
            QTimer::singleShot(200, [] { QCoreApplication::quit(); });
    });
    QObject::connect(&socket, &QAbstractSocket::disconnected, [] { QCoreApplication::quit(); });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [] { QCoreApplication::quit(); });
    // Runs once the connection can carry the request, after the handshake when TLS is on, so
    // connecting is not part of the time. With pieces, feed has only set a timer by now, and the
    // first piece is written directly.
    const auto start = [&] {
        clock.start();
        feed();
        if (piece > 0 && !request.done())
            socket.write(request.next(piece));
    };
    const quint16 port = quint16(parser.value(u"port"_qs).toUInt());
    if (parser.isSet(u"tls"_qs)) {
        // A self-signed certificate would otherwise fail the handshake.
        socket.setPeerVerifyMode(QSslSocket::VerifyNone);
        QObject::connect(&socket, &QSslSocket::encrypted, start);
        socket.connectToHostEncrypted(u"127.0.0.1"_qs, port);
    } else {
        QObject::connect(&socket, &QAbstractSocket::connected, start);
        socket.connectToHost(u"127.0.0.1"_qs, port);
    }
    QCoreApplication::exec();

    // "HTTP/1.1 " is nine characters long, so the status is the three after it: "HTTP/1.1 431"
    // gives 431. No answer, or one that starts differently, gives 0.
    const int status = answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
    std::printf("%s\n", nlohmann::ordered_json{{"status", status},
                                               {"sentBytes", request.sent()},
                                               {"seconds", double(clock.nsecsElapsed()) / 1e9}}
                            .dump()
                            .c_str());
    return 0;
}
