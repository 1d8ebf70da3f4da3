/*
 * Turns Qt's error codes and texts into typed exceptions. Each constructor puts its type's name
 * before the message and passes the matching FailureKind to the base class, so callers can go by
 * type or by kind. For sockets, one function picks the type from the last error code.
 */
#include "zelvan_transfer/core/transfer/io_errors.h"

#include <QSslSocket>
#include <QStringList>

namespace transfer {

namespace {

std::string utf8(const QString &text) {
    return text.toStdString();
}

QString handshakeText(const QAbstractSocket &socket) {
    // Null for a plain socket, which then gives its ordinary error text.
    const auto *tls = qobject_cast<const QSslSocket *>(&socket);
    if (!tls || tls->sslHandshakeErrors().isEmpty())
        return socket.errorString();
    QStringList reasons;
    for (const QSslError &error : tls->sslHandshakeErrors())
        reasons << error.errorString();
    // Two certificate errors A and B after the text X give "X (A; B)".
    return socket.errorString() + u" ("_qs + reasons.join(u"; "_qs) + u')';
}

} // namespace

TransferTimeoutException::TransferTimeoutException(const QString &message)
    : TransferError(FailureKind::timeout, utf8(u"TimeoutException: "_qs + message)) {}

SocketException::SocketException(QAbstractSocket::SocketError code, const QString &message)
    : TransferError(FailureKind::socket, utf8(u"SocketException: "_qs + message))
    , m_code(code) {}

TlsHandshakeException::TlsHandshakeException(const QString &message)
    : TransferError(FailureKind::certificate, utf8(u"TlsHandshakeException: "_qs + message)) {}

// An empty path leaves out the path part altogether, so the text ends with the message.
FileSystemException::FileSystemException(QFileDevice::FileError code, const QString &path,
                                         const QString &message)
    : TransferError(FailureKind::fileSystem,
                    utf8(u"FileSystemException: "_qs + message +
                         (path.isEmpty() ? QString() : u", path = '"_qs + path + u'\'')))
    , m_code(code) {}

// Reads the file's present error state, so build this before another operation on the file changes
// it.
FileSystemException::FileSystemException(const QFileDevice &file)
    : FileSystemException(file.error(), file.fileName(), file.errorString()) {}

// Returns the exception instead of throwing it, so the caller can store it and rethrow it
// elsewhere.
std::exception_ptr socketError(const QAbstractSocket &socket) {
    switch (socket.error()) {
    case QAbstractSocket::SocketTimeoutError:
        return std::make_exception_ptr(TransferTimeoutException(socket.errorString()));
    case QAbstractSocket::SslHandshakeFailedError:
        return std::make_exception_ptr(TlsHandshakeException(handshakeText(socket)));
    default:
        return std::make_exception_ptr(SocketException(socket.error(), socket.errorString()));
    }
}

} // namespace transfer
