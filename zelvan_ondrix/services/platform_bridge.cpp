#include "zelvan_ondrix/services/platform_bridge.h"

#include "zelvan_transfer/core/transfer/speed_meter.h"

#include <QCoro/QCoroProcess>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <chrono>
#include <cmath>
#include <stdexcept>

#ifndef Q_OS_WIN
#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#endif

namespace ondrix {

namespace {

using transfer::TransferStatus;

// Starts `program` with `arguments` as they are (no shell) and waits for it to end; its exit code and
// output are the program's business.
QCoro::Task<> runOpener(QString program, QStringList arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // Starting is a fork and exec whose outcome arrives within moments, so it is waited for in place; a
    // program that cannot start is reported at once rather than after a time-out.
    if (!process.waitForStarted())
        throw std::runtime_error(u"cannot start %1: %2"_qs.arg(program, process.errorString()).toStdString());
    co_await qCoro(process).waitForFinished(-1);
}

#ifndef Q_OS_WIN
// The file manager's own "show this item" call; false when no file manager on the session bus answers.
QCoro::Task<bool> showItemOnSessionBus(const QString &path) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return false;
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.FileManager1"_qs,
                                                       u"/org/freedesktop/FileManager1"_qs,
                                                       u"org.freedesktop.FileManager1"_qs, u"ShowItems"_qs);
    call << QStringList{QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()} << QString();
    QDBusPendingCall pending = bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    co_return reply.type() == QDBusMessage::ReplyMessage;
}
#endif

// The program that opens files and folders.
QString fileManager() {
#ifdef Q_OS_WIN
    return u"explorer"_qs;
#else
    return u"xdg-open"_qs;
#endif
}

std::optional<std::chrono::steady_clock::time_point> lastIslandUpdate;

} // namespace

// Arguments are built before each co_await: GCC 12 mishandles temporaries inside a co_await expression.

QCoro::Task<> PlatformBridge::openFile(QString path) {
    QString program = fileManager();
    QStringList arguments{path};
    co_await runOpener(std::move(program), std::move(arguments));
}

QCoro::Task<> PlatformBridge::revealInFolder(QString path) {
#ifdef Q_OS_WIN
    QStringList arguments{u"/select,"_qs + path};
#else
    if (co_await showItemOnSessionBus(path))
        co_return;
    QStringList arguments{QFileInfo(path).absolutePath()};
#endif
    QString program = fileManager();
    co_await runOpener(std::move(program), std::move(arguments));
}

QCoro::Task<std::optional<PlatformBridge::Payload>> PlatformBridge::invoke(QString method,
                                                                           Payload arguments) {
    static_cast<void>(method);
    static_cast<void>(arguments);
    co_return std::nullopt;
}

QCoro::Task<> PlatformBridge::transferServiceInvoke(QString action, Payload payload) {
    QString method = u"transferService."_qs + action;
    co_await invoke(std::move(method), std::move(payload));
}

QCoro::Task<> PlatformBridge::scanMediaFile(QString path) {
    Payload arguments{{"path", path.toStdString()}};
    QString method = u"scanMediaFile"_qs;
    co_await invoke(std::move(method), std::move(arguments));
}

QCoro::Task<> PlatformBridge::releaseMulticastLock() {
    QString method = u"releaseMulticastLock"_qs;
    co_await invoke(std::move(method), Payload::object());
}

ZelvanLiveIslandState PlatformBridge::islandState(const transfer::TransferSession &session) {
    const double progress = session.overallProgress();
    const bool sending = session.direction() == transfer::TransferDirection::send;
    return ZelvanLiveIslandState({
        .id = u"ondrix_transfer"_qs,
        .title = sending ? u"正在发送文件"_qs : u"正在接收文件"_qs,
        .subtitle = transfer::SpeedMeter::formatBytes(session.transferredBytes()) + u" / "_qs +
                    transfer::SpeedMeter::formatBytes(session.totalBytes()),
        .chipText = QString::number(std::lround(progress * 100)) + u"%"_qs,
        .kind = ZelvanLiveIslandKind::progress,
        .active = session.status() == TransferStatus::transferring ||
                  session.status() == TransferStatus::waitingAccept,
        .progress = progress,
        .fallbackToNotification = true,
    });
}

QCoro::Task<> PlatformBridge::updateTransferIsland(transfer::TransferSession session) {
    using namespace std::chrono_literals;
    const auto now = std::chrono::steady_clock::now();
    if (session.status() == TransferStatus::transferring && lastIslandUpdate &&
        now - *lastIslandUpdate < 1500ms)
        co_return;
    lastIslandUpdate = now;
    try {
        auto state = islandState(session);
        co_await ZelvanLiveIsland::show(std::move(state));
    } catch (...) {
    }
}

QCoro::Task<> PlatformBridge::dismissTransferIsland() {
    try {
        co_await ZelvanLiveIsland::dismiss();
    } catch (...) {
    }
}

} // namespace ondrix
