#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

// A raw HTTP/1.1 client for tests: the request bytes go out exactly as written, so tests can cut a body
// short or hold two uploads open at once. Every request asks the server to close after its answer.
struct HttpReply {
    int status = 0;                        // 0 when no answer came
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray &name) const { return headers.value(name); }
};

class HttpTestConnection {
public:
    explicit HttpTestConnection(quint16 port) { m_socket.connectToHost(QHostAddress::LocalHost, port); }

    // The request line and header; the body follows through send().
    void sendHead(const QByteArray &method, const QByteArray &target, const QList<QByteArray> &headers,
                  qint64 contentLength) {
        QByteArray head = method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        for (const QByteArray &header : headers)
            head += header + "\r\n";
        if (contentLength >= 0)
            head += "Content-Length: " + QByteArray::number(contentLength) + "\r\n";
        send(head + "\r\n");
    }
    void send(const QByteArray &bytes) {
        m_socket.write(bytes);
        QVERIFY(QTest::qWaitFor([&] { return m_socket.bytesToWrite() == 0; }, 30'000));
    }
    // Hands the bytes to the socket without waiting for them to leave.
    void write(const QByteArray &bytes) { m_socket.write(bytes); }
    qint64 bytesToWrite() const { return m_socket.bytesToWrite(); }
    bool isClosed() const { return m_socket.state() == QAbstractSocket::UnconnectedState; }
    void abort() { m_socket.abort(); }

    // Waits until the server has answered and closed.
    HttpReply finish() {
        const bool closed =
            QTest::qWaitFor([&] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, 30'000);
        return closed ? parse(m_socket.readAll()) : HttpReply();
    }

    static HttpReply parse(const QByteArray &raw) {
        HttpReply reply;
        const qsizetype end = raw.indexOf("\r\n\r\n");
        if (end < 0)
            return reply;
        QList<QByteArray> lines = raw.left(end).split('\n');
        reply.status = lines.takeFirst().split(' ').value(1).toInt();
        for (const QByteArray &line : lines) {
            const qsizetype colon = line.indexOf(':');
            reply.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        reply.body = raw.mid(end + 4);
        return reply;
    }

private:
    QTcpSocket m_socket;
};

inline HttpReply httpRequest(quint16 port, const QByteArray &method, const QByteArray &target,
                             const QList<QByteArray> &headers = {},
                             const std::optional<QByteArray> &body = {}) {
    HttpTestConnection connection(port);
    connection.sendHead(method, target, headers, body ? body->size() : -1);
    if (body && !body->isEmpty())
        connection.send(*body);
    return connection.finish();
}
