#pragma once

#include <QTcpSocket>

// A loopback port that refuses connections while the object lives. A port merely closed after listening can
// be handed to a server of another test running in parallel; this one stays bound, exclusively and without
// listening, so no one can listen there.
class RefusedPort {
public:
    RefusedPort() { m_socket.bind(QHostAddress::LocalHost, 0, QAbstractSocket::DontShareAddress); }

    // 0 when no port could be bound.
    quint16 port() const { return m_socket.localPort(); }

private:
    QTcpSocket m_socket;
};
