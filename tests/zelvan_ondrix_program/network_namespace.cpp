#include "tests/zelvan_ondrix_program/network_namespace.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <utility>

namespace {

// The network namespace a process is in, as "net:[inode]"; empty while it cannot be read.
QString namespaceOf(const QString &process) {
    // Qt takes the link's relative target as a path beside the link.
    return QFileInfo(u"/proc/%1/ns/net"_qs.arg(process)).symLinkTarget().section(u'/', -1);
}

} // namespace

NeighbourNetwork::NeighbourNetwork() {
    m_holder.start(u"unshare"_qs, {u"--net"_qs, u"sleep"_qs, u"infinity"_qs});
    if (!m_holder.waitForStarted(10000)) {
        m_error = u"unshare did not start: "_qs + m_holder.errorString();
        return;
    }
    // unshare enters the new namespace before it becomes sleep.
    const QString holder = QString::number(m_holder.processId());
    const QString own = namespaceOf(u"self"_qs);
    const auto entered = [&] {
        const QString now = namespaceOf(holder);
        return !now.isEmpty() && now != own;
    };
    QElapsedTimer timer;
    timer.start();
    while (!entered() && m_holder.state() == QProcess::Running && timer.elapsed() < 10000)
        QTest::qWait(20);
    if (!entered() || m_holder.state() != QProcess::Running) {
        m_error =
            u"unshare made no network namespace: "_qs + QString::fromUtf8(m_holder.readAllStandardError());
        return;
    }
    // Without a default route, multicast needs a route of its own to leave by the pair.
    const std::pair<QString, bool> steps[] = {
        {u"ip link add za type veth peer name zb netns "_qs + holder, false},
        {u"ip address add %1 peer %2 dev za"_qs.arg(nearAddress, farAddress), false},
        {u"ip link set za up"_qs, false},
        {u"ip route add 224.0.0.0/4 dev za"_qs, false},
        {u"ip link set lo up"_qs, true},
        {u"ip address add %1 peer %2 dev zb"_qs.arg(farAddress, nearAddress), true},
        {u"ip link set zb up"_qs, true},
        {u"ip route add 224.0.0.0/4 dev zb"_qs, true},
    };
    for (const auto &[command, inside] : steps) {
        if (!run(command.split(u' '), inside))
            return;
    }
}

NeighbourNetwork::~NeighbourNetwork() {
    // The namespace, and with it the pair, ends with its last process.
    m_holder.kill();
    m_holder.waitForFinished(5000);
}

QStringList NeighbourNetwork::launcher() const {
    return {u"nsenter"_qs, u"--net=/proc/%1/ns/net"_qs.arg(m_holder.processId()), u"--"_qs};
}

bool NeighbourNetwork::run(const QStringList &command, bool inside) {
    const QStringList full = inside ? launcher() + command : command;
    QProcess process;
    process.start(full.first(), full.mid(1));
    if (process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
        process.exitCode() == 0)
        return true;
    m_error = full.join(u' ') + u": "_qs + QString::fromUtf8(process.readAllStandardError());
    return false;
}
