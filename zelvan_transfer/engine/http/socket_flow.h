#pragma once

// Internal to the HTTP core: back-pressure on Qt sockets, plain or TLS.

#include "zelvan_transfer/engine/http/http_message.h"

#include <QMetaObject>
#include <QSslSocket>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <utility>

namespace transfer::socket_flow {

// Bytes a socket still holds to send: over TLS both the plain text waiting for encryption and the
// encrypted bytes waiting for the network.
inline qint64 pendingWrite(const QTcpSocket *socket) {
    qint64 pending = socket->bytesToWrite();
    if (const auto *ssl = qobject_cast<const QSslSocket *>(socket))
        pending += ssl->encryptedBytesToWrite();
    return pending;
}

// Calls `slot` whenever the socket handed bytes to the network, over TLS also for encrypted bytes.
template <class Receiver, class Slot>
void onBytesWritten(QTcpSocket *socket, Receiver *receiver, Slot slot) {
    QObject::connect(socket, &QIODevice::bytesWritten, receiver, slot);
    if (auto *ssl = qobject_cast<QSslSocket *>(socket))
        QObject::connect(ssl, &QSslSocket::encryptedBytesWritten, receiver, slot);
}

// Moves blocks from the source into the socket until about a megabyte waits there, `head` (the message's
// header) first; drops the source once it is exhausted. A source that has nothing ready yet calls wake
// when it has. What the source throws passes through.
inline void fillFrom(QTcpSocket *socket, std::shared_ptr<HttpBodySource> &source, QByteArray &head,
                     std::function<void()> wake) {
    constexpr qint64 highWater = 1024 * 1024;
    while (source && pendingWrite(socket) < highWater) {
        if (!source->ready()) {
            source->callWhenReady(std::move(wake));
            return;
        }
        // The header leaves with the body's first bytes: sent ahead alone, it would make TCP hold back a
        // short body until the peer acknowledged the header.
        if (!head.isEmpty())
            socket->write(std::exchange(head, QByteArray()));
        const QByteArray bytes = source->read(FileBodySource::blockSize);
        if (bytes.isEmpty())
            source.reset();
        else
            socket->write(bytes);
    }
}

// Drops a socket that is no longer wanted. Its signals can come from deep inside a flush or a read of
// Qt 6.4's TLS code, which goes on using its TLS state after they return, and a flush it queued for earlier
// writes still runs later; abort() frees that state, so it runs on a later turn of the loop.
inline void dropLater(QTcpSocket *socket) {
    socket->disconnect();
    QMetaObject::invokeMethod(
        socket,
        [socket] {
            socket->abort();
            socket->deleteLater();
        },
        Qt::QueuedConnection);
}

} // namespace transfer::socket_flow
