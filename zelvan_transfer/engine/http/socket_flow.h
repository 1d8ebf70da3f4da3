#pragma once

// Internal to the HTTP core: back-pressure on Qt sockets, plain or TLS.

#include "zelvan_transfer/engine/http/http_message.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <memory>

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

// Moves blocks from the source into the socket until about a megabyte waits there; drops the source
// once it is exhausted. What the source throws passes through.
inline void fillFrom(QTcpSocket *socket, std::shared_ptr<HttpBodySource> &source) {
    constexpr qint64 highWater = 1024 * 1024;
    constexpr qint64 block = 256 * 1024;
    while (source && pendingWrite(socket) < highWater) {
        const QByteArray bytes = source->read(block);
        if (bytes.isEmpty())
            source.reset();
        else
            socket->write(bytes);
    }
}

} // namespace transfer::socket_flow
