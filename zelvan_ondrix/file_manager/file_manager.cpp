#include "zelvan_ondrix/platform/platform_bridge.h"

#include <QCoro/QCoroProcess>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <stdexcept>

#ifndef Q_OS_WIN
#include <QCoro/QCoroDBusPendingCall>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#endif

namespace ondrix {

namespace {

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

} // namespace ondrix
