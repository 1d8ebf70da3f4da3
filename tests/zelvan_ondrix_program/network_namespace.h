#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A network namespace beside the test's own, held open by a sleeping process, and joined to the test's
// namespace by a veth pair: the test's end has `nearAddress`, the other `farAddress`, as the two ends of a
// point-to-point link that exists only between the two. Such a link has no broadcast address and neither
// side a default route, so a datagram reaches the other side as multicast or not at all: the group
// 224.0.0.0/4 is routed over the pair.
class NeighbourNetwork {
public:
    static inline const QString nearAddress = u"10.53.17.1"_qs;
    static inline const QString farAddress = u"10.53.17.2"_qs;

    NeighbourNetwork();
    ~NeighbourNetwork();
    NeighbourNetwork(const NeighbourNetwork &) = delete;
    NeighbourNetwork &operator=(const NeighbourNetwork &) = delete;

    // Empty once both ends are up; else what failed.
    const QString &error() const { return m_error; }
    // The command that runs a program in the other namespace.
    QStringList launcher() const;

private:
    bool run(const QStringList &command, bool inside = false);

    QProcess m_holder;
    QString m_error;
};
