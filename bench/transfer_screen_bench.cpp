// bench_transfer_screen: one receive of a file sent by `lan_bench send`, with the Transfer tab on an
// offscreen window or without any screen. Prints one JSON line: the transfer's rate, the longest stall of the
// event loop, the frames drawn per second while it ran, and the process's peak memory. Asserts nothing.
//   bench_transfer_screen --lan-bench PATH [--screen] FILE

#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/services/host_services.h"
#include "zelvan_transfer/core/security/data_protection.h"
#include "zelvan_transfer/engine/discovery/lan_discovery_service.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <memory>

// The scene imports VektonUi and ZelvanOndrix.Ui by name; these references keep their static
// plugins in the program.
Q_IMPORT_QML_PLUGIN(VektonUiPlugin)
Q_IMPORT_QML_PLUGIN(VektonUi_NativePlugin)
Q_IMPORT_QML_PLUGIN(ZelvanOndrix_UiPlugin)

using namespace ondrix;

namespace {

// The process's peak resident memory in KiB.
long peakMemoryKiB() {
    // Linux only. Where the file cannot be opened or has no such entry, the result is -1.
    QFile status(u"/proc/self/status"_qs);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // From a line such as "VmHWM:   123456 kB", mid(6) drops the label, trimmed() the padding and
    // split the unit, which leaves 123456.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// main finds the two items by these object names and gives them their coordinator once the scene
// exists, so the names must match the list there.
const char *scene = R"(
import QtQuick
import QtQuick.Window
import VektonUi
import ZelvanOndrix.Ui
Window {
    width: 560; height: 900; visible: true
    color: Vek.tokens.canvas
    TransferTab { objectName: "tab"; anchors.fill: parent }
    ReceiveCompletionOverlay { objectName: "overlay"; anchors.fill: parent }
}
)";

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickStyle::setStyle(u"Basic"_qs);
    // HOME points to a temporary folder before the services load, so paths derived from it do not
    // touch the user's own. Declared this early, the folder is removed after everything below is
    // gone.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({u"lan-bench"_qs, u"The lan_bench program"_qs, u"PATH"_qs});
    parser.addOption({u"screen"_qs, u"Show the Transfer tab"_qs});
    // Unlike parse(), process() prints an unknown option's error and exits by itself; the check
    // below is left with missing arguments.
    parser.process(app);
    if (parser.positionalArguments().size() != 1 || !parser.isSet(u"lan-bench"_qs)) {
        std::fprintf(stderr, "usage: bench_transfer_screen --lan-bench PATH [--screen] FILE\n");
        return 2;
    }
    const QString payload = parser.positionalArguments().first();

    // Loaded before the coordinator, which is built on it, and so destroyed after it. waitFor runs
    // an event loop until the task is done.
    const std::unique_ptr<HostServices> services = QCoro::waitFor(HostServices::load());
    TransferCoordinator::Options options;
    // The sender is told the address directly, so the coordinator gets an empty address list and
    // no discovery service.
    options.listLanAddresses = [] { return QList<transfer::LanAddressInfo>(); };
    options.makeDiscovery = [](quint16) { return std::unique_ptr<transfer::LanDiscoveryService>(); };
    options.dataProtection = std::make_shared<transfer::UserDataProtection>(home.filePath(u"keys"_qs));
    options.hostName = u"bench"_qs;
    TransferCoordinator coordinator(*services, options);
    QCoro::waitFor(coordinator.start());
    // Nobody is there to answer a request, so all are accepted.
    QCoro::waitFor(coordinator.updateSettings(
        coordinator.settings().copyWith({.autoAcceptMode = transfer::AutoAcceptMode::all})));

    // The engine comes before the window so that it outlives the scene created in it.
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    int frames = 0;
    if (parser.isSet(u"screen"_qs)) {
        engine.addImportPath(u"qrc:/"_qs);
        QQmlComponent component(&engine);
        component.setData(scene, QUrl(u"qrc:/bench.qml"_qs));
        window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!window) {
            std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
            return 1;
        }
        for (const char *name : {"tab", "overlay"})
            window->findChild<QQuickItem *>(QLatin1StringView(name))
                ->setProperty("coordinator", QVariant::fromValue(&coordinator));
        // Counts frames as they are presented. Without --screen there is no window, and the count
        // stays 0.
        QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
        // The window's first frames build its scene graph; the transfer starts on a screen already shown.
        QEventLoop settle;
        QTimer::singleShot(1000, &settle, &QEventLoop::quit);
        settle.exec();
    }

    // The longest time the loop was away, measured by a 5 ms timer.
    QElapsedTimer running;
    QElapsedTimer sinceTick;
    qint64 longestStallMs = 0;
    QTimer ticker;
    ticker.setInterval(5);
    // A tick 47 ms after the last one means the loop was away for 42 ms beyond the interval.
    // Anything above 30 ms is also written to stderr with the time at which it happened, so it can
    // be matched to a phase of the transfer.
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (sinceTick.elapsed() - 5 > 30)
            std::fprintf(stderr, "stall of %lld ms at %.2f s\n", sinceTick.elapsed() - 5,
                         double(running.elapsed()) / 1000);
        longestStallMs = std::max(longestStallMs, sinceTick.elapsed() - 5);
        sinceTick.restart();
    });

    QProcess sender;
    // The sender's errors go straight through to stderr, while its stdout is kept to be parsed
    // below.
    sender.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&sender, &QProcess::finished, &app, &QCoreApplication::quit);
    // Frames drawn while the window settled are subtracted from the rate later.
    const int framesBefore = frames;
    sinceTick.start();
    ticker.start();
    running.start();
    // The sender is a process of its own, so its work adds neither to the stalls nor to the memory
    // measured here. The port and fingerprint are those of the coordinator, which has been started
    // above.
    sender.start(parser.value(u"lan-bench"_qs),
                 {u"send"_qs, u"--to"_qs, u"127.0.0.1:%1"_qs.arg(coordinator.selfDevice()->port()),
                  u"--fingerprint"_qs, coordinator.selfDevice()->fingerprint(), payload});
    app.exec();
    const double seconds = double(running.nsecsElapsed()) / 1e9;
    ticker.stop();
    // The sender's own seconds leave out the launch of its process and the making of its key. If
    // its output is not JSON or lacks the value, the time measured here is used.
    const QJsonObject sent = QJsonDocument::fromJson(sender.readAllStandardOutput().trimmed()).object();
    const double sendSeconds = sent.value(u"seconds"_qs).toDouble(seconds);
    // Millions of bytes, not MiB: 500,000,000 bytes sent in 2.5 s give 200 MB/s. The memory below
    // is in MiB.
    const double megabytes = double(QFileInfo(payload).size()) / 1e6;
    // Frames are divided by the whole time the loop ran, the sender's launch included, while the
    // rate uses the sender's time.
    const QJsonObject line{
        {u"screen"_qs, parser.isSet(u"screen"_qs)},
        {u"rateMBps"_qs, megabytes / sendSeconds},
        {u"longestStallMs"_qs, longestStallMs},
        {u"framesPerSecond"_qs, double(frames - framesBefore) / seconds},
        {u"peakMemoryMiB"_qs, double(peakMemoryKiB()) / 1024},
    };
    std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
    // The window goes first because its items hold a pointer to the coordinator. The coordinator
    // is then disposed of while the services it uses are still there.
    window.reset();
    coordinator.dispose();
    return 0;
}
