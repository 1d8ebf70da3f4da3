#pragma once

#include "tests/support/http_head.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSslSocket>
#include <QTest>
#include <memory>
#include <optional>

// An HTTP answer as it came over the wire.
struct HttpReply {
    int status = 0;                        // 0 when no answer came
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name); }

    static HttpReply parse(const QByteArray &raw) {
        HttpReply reply;
        const qsizetype end = raw.indexOf("\r\n\r\n");
        if (end < 0)
            return reply;
        const HttpHead head = HttpHead::parse(raw.left(end));
        reply.status = head.firstLine.split(' ').value(1).toInt();
        reply.headers = head.fields;
        reply.body = raw.mid(end + 4);
        return reply;
    }
};

// A raw connection to a server on 127.0.0.1, plain or TLS (accepting any certificate): the bytes go out
// exactly as written, so tests can cut a body short or hold several requests open at once, and whatever
// comes back is collected.
class RawHttpConnection {
public:
    explicit RawHttpConnection(quint16 port, bool tls = false) {
        QObject::connect(&m_socket, &QIODevice::readyRead, [this] { m_received += m_socket.readAll(); });
        if (tls) {
            m_socket.setPeerVerifyMode(QSslSocket::VerifyNone);
            m_socket.connectToHostEncrypted(u"127.0.0.1"_qs, port);
        } else {
            m_socket.connectToHost(QHostAddress::LocalHost, port);
        }
        // The server runs on this thread's loop, so the wait must keep the loop running.
        if (!QTest::qWaitFor(
                [&] {
                    return tls ? m_socket.isEncrypted() : m_socket.state() == QAbstractSocket::ConnectedState;
                },
                5000))
            qFatal("cannot connect");
    }

    // Hands the bytes to the socket without waiting for them to leave.
    void write(const QByteArray &bytes) { m_socket.write(bytes); }
    // Writes and waits until every byte has left.
    void send(const QByteArray &bytes) {
        write(bytes);
        QVERIFY(QTest::qWaitFor([&] { return m_socket.bytesToWrite() == 0; }, 30'000));
    }
    // A request line and header asking the server to close after its answer; the body follows through
    // send(). A negative length sends no Content-Length.
    void sendHead(const QByteArray &method, const QByteArray &target, const QList<QByteArray> &headers,
                  qint64 contentLength) {
        QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        for (const QByteArray &header : headers)
            head += header + "\r\n";
        if (contentLength >= 0)
            head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
        send(head + "\r\n");
    }

    qint64 bytesToWrite() const { return m_socket.bytesToWrite(); }
    const QByteArray &received() const { return m_received; }
    bool isClosed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    void abort() { m_socket.abort(); }
    // Closes this side once what was written has left: over TLS the request, the closing alert and the
    // end of the stream then reach the server together.
    void hangUp() { m_socket.disconnectFromHost(); }

    // Waits until the server has answered and closed; no answer when it does not close.
    HttpReply finish() {
        if (!QTest::qWaitFor([&] { return isClosed(); }, 30'000))
            return HttpReply();
        m_received += m_socket.readAll();
        return HttpReply::parse(m_received);
    }

private:
    QSslSocket m_socket;
    QByteArray m_received;
};

// An upload of `content` from `offset` to the TLS server on `port`, the resume header included when the
// offset is not 0, on a connection of its own of which the next `sent` bytes of the body are on their way;
// the caller writes the rest or drops the connection.
inline std::unique_ptr<RawHttpConnection> startUpload(quint16 port, const QByteArray &target,
                                                      const QByteArray &content, qint64 offset, qint64 sent) {
    auto peer = std::make_unique<RawHttpConnection>(port, true);
    QByteArray head = "POST " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(content.size() - offset) + "\r\n";
    if (offset > 0)
        head += "X-ZelVan-Offset: " + QByteArray::number(offset) + "\r\n";
    peer->write(head + "\r\n" + content.mid(offset, sent));
    return peer;
}

// Sends a GET of `target` whose header holds about `fieldBytes` of small fields: in one write when `cut` is
// negative, otherwise one write per field, each ending `cut` bytes into the next field and each left to be
// read on its own. Stops early once the server has closed.
inline void sendHeaderFlood(RawHttpConnection &peer, const QByteArray &target, qsizetype fieldBytes,
                            int cut) {
    const QByteArray field = "X-A: b\r\n";
    QList<QByteArray> writes{"GET " + target + " HTTP/1.1\r\n"};
    for (qsizetype i = 0; i < fieldBytes / field.size(); ++i) {
        if (cut < 0) {
            writes.last() += field;
        } else {
            writes.last() += field.left(cut);
            writes.append(field.mid(cut));
        }
    }
    writes.last() += "\r\n";
    for (const QByteArray &bytes : std::as_const(writes)) {
        if (peer.isClosed())
            return;
        peer.write(bytes);
        QVERIFY(QTest::qWaitFor([&] { return peer.bytesToWrite() == 0 || peer.isClosed(); }, 5000));
        QTest::qWait(1);
    }
}

// Rows for tests of sendHeaderFlood: where each write ends.
inline void headerFloodRows() {
    QTest::addColumn<int>("cut");
    QTest::newRow("one write") << -1;
    QTest::newRow("field by field") << 0;
    QTest::newRow("writes ending inside a field") << 2;
}

// One request on a connection of its own; the answer once the server has closed.
inline HttpReply httpRequest(quint16 port, const QByteArray &method, const QByteArray &target,
                             const QList<QByteArray> &headers = {},
                             const std::optional<QByteArray> &body = {}) {
    RawHttpConnection connection(port);
    connection.sendHead(method, target, headers, body ? body->size() : -1);
    if (body && !body->isEmpty())
        connection.send(*body);
    return connection.finish();
}
