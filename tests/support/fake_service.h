#pragma once

#include "tests/support/http_head.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <optional>

// A stand-in for the maker's service on 127.0.0.1: answers each request with the reply queued or routed to
// its path, else with the scripted reply, and records what it was sent. HTTP/1.1, plain or over TLS, one
// request per connection.
class FakeService {
public:
    enum class Stall { none, beforeHead, afterHead };

    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        Stall stall = Stall::none;
        QByteArray extraHeaders; // raw "Name: value\r\n" lines
    };

    struct Request {
        QByteArray method;
        QByteArray target;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    // Plain HTTP, or HTTPS with `tls` as the server's side of the handshake.
    explicit FakeService(const std::optional<QSslConfiguration> &tls = std::nullopt) {
        if (tls) {
            auto server = std::make_unique<QSslServer>();
            server->setSslConfiguration(*tls);
            m_server = std::move(server);
        } else {
            m_server = std::make_unique<QTcpServer>();
        }
        QObject::connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                socket->setParent(m_server.get());
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { onBytes(*socket); });
                onBytes(*socket);
            }
        });
        m_server->listen(QHostAddress::LocalHost);
    }

    QString baseUrl() const {
        return u"%1://127.0.0.1:%2"_qs
            .arg(qobject_cast<QSslServer *>(m_server.get()) ? u"https"_qs : u"http"_qs)
            .arg(m_server->serverPort());
    }
    void setReply(Reply reply) { m_reply = std::move(reply); }
    // Answers requests whose target, without its query, is `path`.
    void setRoute(const QByteArray &path, Reply reply) { m_routes.insert(path, std::move(reply)); }
    // Answers the next request for `path` with `reply`, before its route; several wait in order.
    void queueReply(const QByteArray &path, Reply reply) { m_queued[path].append(std::move(reply)); }
    // Answers `path` with a JSON body of status 200.
    void setRoute(const QByteArray &path, const QByteArray &json) { setRoute(path, Reply{.body = json}); }
    const QList<Request> &requests() const { return m_requests; }

private:
    void onBytes(QTcpSocket &socket) {
        QByteArray &buffer = m_buffers[&socket];
        buffer += socket.readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        Request request;
        const HttpHead head = HttpHead::parse(buffer.left(headEnd));
        const QList<QByteArray> requestLine = head.firstLine.split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        request.headers = head.fields;
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        m_buffers.remove(&socket);
        m_requests << request;
        const QByteArray path = request.target.split('?').first();
        QList<Reply> &queued = m_queued[path];
        answer(socket, !queued.isEmpty() ? queued.takeFirst() : m_routes.value(path, m_reply));
    }

    static void answer(QTcpSocket &socket, const Reply &reply) {
        if (reply.stall == Stall::beforeHead)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) +
                          " Scripted\r\nContent-Type: " + reply.contentType + "\r\nConnection: close\r\n" +
                          reply.extraHeaders;
        if (reply.stall == Stall::afterHead) {
            socket.write(head + "Content-Length: " + QByteArray::number(reply.body.size() + 1) + "\r\n\r\n");
            return;
        }
        socket.write(head + "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n" +
                     reply.body);
        socket.disconnectFromHost();
    }

    std::unique_ptr<QTcpServer> m_server;
    Reply m_reply;
    QMap<QByteArray, Reply> m_routes;
    QMap<QByteArray, QList<Reply>> m_queued;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
};
