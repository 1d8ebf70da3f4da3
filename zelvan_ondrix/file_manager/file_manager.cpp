#include "zelvan_ondrix/platform/platform_bridge.h"

#include <stdexcept>

#ifdef Q_OS_WIN
#include "zelvan_ondrix/file_manager/explorer_win32.h"

#include <QCoro/QCoroSignal>
#include <QWinEventNotifier>
#else
#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroProcess>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#endif

namespace ondrix {

namespace {

#ifdef Q_OS_WIN
// Starts explorer for `request` on `path` and waits, on the event loop, for it to end; its exit code is
// explorer's business.
QCoro::Task<> runExplorer(win32::ExplorerRequest request, QString path) {
    const win32::StartedProcess process = win32::startExplorer(request, path.toStdWString());
    if (!process)
        throw std::runtime_error(
            u"cannot start explorer: %1"_qs.arg(qt_error_string(int(process.errorCode()))).toStdString());
    QWinEventNotifier ended(process.handle());
    co_await qCoro(&ended, &QWinEventNotifier::activated);
}
#else
// Starts the desktop's opener with `arguments` as they are (no shell) and waits for it to end; its exit code
// and output are the opener's business.
QCoro::Task<> runOpener(QStringList arguments) {
    const QString program = u"xdg-open"_qs;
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

} // namespace

// Arguments are built before each co_await: GCC 12 mishandles temporaries inside a co_await expression.

QCoro::Task<> PlatformBridge::openFile(QString path) {
#ifdef Q_OS_WIN
    co_await runExplorer(win32::ExplorerRequest::Open, std::move(path));
#else
    QStringList arguments{path};
    co_await runOpener(std::move(arguments));
#endif
}

QCoro::Task<> PlatformBridge::revealInFolder(QString path) {
#ifdef Q_OS_WIN
    co_await runExplorer(win32::ExplorerRequest::Select, std::move(path));
#else
    if (co_await showItemOnSessionBus(path))
        co_return;
    QStringList arguments{QFileInfo(path).absolutePath()};
    co_await runOpener(std::move(arguments));
#endif
}

} // namespace ondrix
