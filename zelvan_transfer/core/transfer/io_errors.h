#pragma once

#include "zelvan_transfer/core/transfer/failure_kind.h"

#include <QAbstractSocket>
#include <QFileDevice>
#include <QString>
#include <exception>

class QSslSocket;

namespace transfer {

// Qt reports socket, TLS and file failures as error codes on the object that failed. The engine turns them
// into these exceptions so that callers tell a time-out, a socket failure, a failed TLS handshake and a
// file-system failure apart by type rather than by wording. Each what() begins with the type's name,
// followed by Qt's (or the operating system's) own text.

class TransferTimeoutException : public TransferError {
public:
    // `message` says what took too long, e.g. "connecting to 10.0.0.2:53317 timed out after 10 s".
    explicit TransferTimeoutException(const QString &message);
};

class SocketException : public TransferError {
public:
    SocketException(QAbstractSocket::SocketError code, const QString &message);
    QAbstractSocket::SocketError code() const { return m_code; }

private:
    QAbstractSocket::SocketError m_code;
};

class TlsHandshakeException : public TransferError {
public:
    explicit TlsHandshakeException(const QString &message);
};

class FileSystemException : public TransferError {
public:
    FileSystemException(QFileDevice::FileError code, const QString &path, const QString &message);
    // The error the file last reported, with its path when it is a QFile.
    explicit FileSystemException(const QFileDevice &file);
    QFileDevice::FileError code() const { return m_code; }

private:
    QFileDevice::FileError m_code;
};

// The socket's last error as the matching type: TransferTimeoutException for Qt's socket time-out,
// TlsHandshakeException for a failed handshake (with the handshake's certificate errors in its text when
// the socket is a QSslSocket), SocketException for everything else.
std::exception_ptr socketError(const QAbstractSocket &socket);

} // namespace transfer
