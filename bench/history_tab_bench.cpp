// bench_history_tab: the History and Web Drop tabs on an offscreen window over a full history of 200 records,
// while one active transfer reports progress ticks. Prints one JSON line: the time from the coordinator's
// snapshot to the drawn frame for the tick that makes the transfer's card and for the later ticks (median,
// 99th percentile, longest), and how many history rows the ticks inserted, removed, changed or reset (all
// should stay 0). Asserts nothing.
//   bench_history_tab [TICKS]

#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/services/host_services.h"
#include "zelvan_ondrix/ui/history/history_tab_model.h"
#include "zelvan_transfer/core/security/data_protection.h"
#include "zelvan_transfer/engine/discovery/lan_discovery_service.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(VektonUiPlugin)
Q_IMPORT_QML_PLUGIN(VektonUi_NativePlugin)
Q_IMPORT_QML_PLUGIN(ZelvanOndrix_UiPlugin)

using namespace ondrix;
using namespace transfer;

namespace {

// Both tabs sit in one window, so each grabbed frame pays for the two of them. The object names
// are what main looks the tabs up by and must match the names used there.
const char *scene = R"(
import QtQuick
import QtQuick.Window
import VektonUi
import ZelvanOndrix.Ui
Window {
    width: 1120; height: 900; visible: true
    color: Vek.tokens.canvas
    Row {
        anchors.fill: parent
        HistoryTab { objectName: "history"; width: parent.width / 2; height: parent.height }
        WebDropTab { objectName: "webDrop"; width: parent.width / 2; height: parent.height }
    }
}
)";

// Builds the whole session anew on each call; a repeated id stands for a later state of the same
// transfer. The file and its progress share the key "f", which is what ties them together.
TransferSession receiving(const QString &id, TransferStatus status, qint64 done) {
    constexpr qint64 size = 1 << 30;
    OrderedMap<TransferFileMeta> files;
    files.insert(u"f"_qs, TransferFileMeta({.id = u"f"_qs, .fileName = u"big.iso"_qs, .size = size}));
    OrderedMap<FileTransferProgress> progress;
    progress.insert(u"f"_qs, FileTransferProgress({.fileId = u"f"_qs,
                                                   .totalBytes = size,
                                                   .transferredBytes = done,
                                                   .state = FileTransferState::transferring}));
    return TransferSession({.sessionId = id,
                            .direction = TransferDirection::receive,
                            .peer = PeerDevice({.alias = u"Mia's phone"_qs}),
                            .status = status,
                            .files = files,
                            .progressByFile = progress,
                            .speedBytesPerSec = 1e8});
}

// main is no coroutine, so it hands this task to QCoro::waitFor, which runs an event loop until
// the load is through. The application object must exist by then.
QCoro::Task<std::unique_ptr<HostServices>> loadServices() {
    co_return co_await HostServices::load();
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QQuickStyle::setStyle(u"Basic"_qs);
    QApplication app(argc, argv);
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 600;
    QTemporaryDir home;
    // Set before the services load, so paths they derive from HOME land in the temporary folder.
    // That folder is declared before the services and therefore outlives them.
    qputenv("HOME", home.path().toUtf8());
    std::unique_ptr<HostServices> services = QCoro::waitFor(loadServices());
    TransferCoordinator::Options options;
    // No addresses and a null discovery service: the bench neither lists the machine's network nor
    // announces itself on it, so neither can disturb the timings.
    options.listLanAddresses = [] { return QList<LanAddressInfo>(); };
    options.makeDiscovery = [](quint16) { return std::unique_ptr<LanDiscoveryService>(); };
    options.dataProtection = std::make_shared<UserDataProtection>(home.path() + u"/keys"_qs);
    TransferCoordinator coordinator(*services, options);
    // Each id is different, so these are separate sessions and not updates of one. Each has all of
    // its 1 GiB transferred.
    for (int i = 0; i < TransferCoordinator::historyLimit; ++i)
        coordinator.upsertSession(receiving(u"old-%1"_qs.arg(i), TransferStatus::completed, 1 << 30));

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/"_qs);
    QQmlComponent component(&engine);
    component.setData(scene, QUrl(u"qrc:/bench.qml"_qs));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // The tabs get only a pointer; the coordinator stays owned by main. The model is read from the
    // history tab after this, once the tab has its coordinator.
    for (const char *tab : {"history", "webDrop"})
        window->findChild<QQuickItem *>(QString::fromLatin1(tab))
            ->setProperty("coordinator", QVariant::fromValue(&coordinator));
    auto *model =
        window->findChild<QQuickItem *>(u"history"_qs)->property("model").value<ui::HistoryTabModel *>();
    QAbstractItemModel *rows = model->records();
    // Counting starts after the history is filled and the tabs are attached, so the rows made by
    // that setup are left out. Inserted and removed share a signature and fit one list; the other
    // two signals differ and are connected on their own.
    int rowSignals = 0;
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        QObject::connect(rows, signal, [&] { ++rowSignals; });
    QObject::connect(rows, &QAbstractItemModel::dataChanged, [&] { ++rowSignals; });
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { ++rowSignals; });

    // The first frames build the scene graph; they are not counted.
    for (int i = 0; i < 10; ++i)
        window->grabWindow();
    // The first tick makes the transfer's card; the later ones only change it.
    QList<double> milliseconds;
    // Runs ticks + 1 times: round 0 makes the card, and the default of 600 leaves 600 later
    // samples. Round i reports i MiB done, so the default run ends at 600 MiB of the 1 GiB file.
    for (int i = 0; i <= ticks; ++i) {
        QElapsedTimer tick;
        tick.start();
        coordinator.upsertSession(receiving(u"live"_qs, TransferStatus::transferring, qint64(i) << 20));
        // Renders before it returns, so the time taken below covers the update and the finished
        // frame.
        window->grabWindow();
        milliseconds << double(tick.nsecsElapsed()) / 1e6;
    }
    // Taken out before sorting, while it is still at the front; otherwise the cost of making the
    // card would count among the later ticks.
    const double firstTick = milliseconds.takeFirst();
    std::sort(milliseconds.begin(), milliseconds.end());
    // Picks a sample from the sorted list by rounding the position down, with no interpolation.
    // With 600 samples the median is index 299 (0.5 x 599 = 299.5) and the 99th percentile index
    // 593 (593.01).
    const auto at = [&](double share) {
        return milliseconds.at(qsizetype(share * (milliseconds.size() - 1)));
    };
    const QJsonObject figures{{u"ticks"_qs, ticks},
                              {u"historyRecords"_qs, int(coordinator.history().size())},
                              {u"cardAppearsMs"_qs, firstTick},
                              {u"tickWithFrameMedianMs"_qs, at(0.5)},
                              {u"tickWithFrameP99Ms"_qs, at(0.99)},
                              {u"tickWithFrameLongestMs"_qs, milliseconds.last()},
                              {u"historyRowSignals"_qs, rowSignals}};
    std::printf("%s\n", QJsonDocument(figures).toJson(QJsonDocument::Compact).constData());
    // The queued history writes end before the services go.
    window.reset();
    // The job itself does nothing. It goes in behind the writes already queued, so waiting for it
    // to finish is what waits for them.
    QCoro::waitFor(services->historyQueue().run([]() -> QCoro::Task<> { co_return; }));
    return 0;
}
