#pragma once

#include "tests/support/task_outcome.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/services/host_services.h"
#include "zelvan_transfer/core/security/data_protection.h"
#include "zelvan_transfer/engine/discovery/lan_discovery_service.h"

#include <QNetworkInterface>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>

namespace coordinator_device {

using namespace ondrix;
using namespace transfer;
using namespace std::chrono_literals;

// One device: its own home folder (data folder and save folder below it) and its coordinator, which talks
// only over 127.0.0.1 and runs without discovery.
class Device {
public:
    // `lanAddresses` is what the machine's address listing gives, ranked; `speedClock` times the speed of
    // what the device receives (the machine's clock when none).
    explicit Device(std::chrono::milliseconds decisionTimeout = 60s, QString home = {},
                    QList<LanAddressInfo> lanAddresses = {}, MonotonicClock speedClock = {})
        : m_home(home.isEmpty() ? m_ownHome.path() : std::move(home)) {
        qputenv("HOME", m_home.toUtf8());
        services = waitForTask(HostServices::load());
        TransferCoordinator::Options options;
        options.listLanAddresses = [lanAddresses] { return lanAddresses; };
        // Discovery on a port of the system's choice that announces to nobody: peers arrive only through
        // the server's peer-seen reports.
        options.makeDiscovery = [](quint16) {
            DiscoveryEnvironment quiet;
            quiet.group = QHostAddress::LocalHost;
            quiet.multicastInterfaces = [] { return QList<QNetworkInterface>(); };
            quiet.broadcastAddresses = [] { return QList<QHostAddress>(); };
            return std::make_unique<LanDiscoveryService>(0, quiet);
        };
        options.decisionTimeout = decisionTimeout;
        options.speedClock = std::move(speedClock);
        options.dataProtection = std::make_shared<UserDataProtection>(m_home + u"/keys"_qs);
        options.hostName = u"studio.local"_qs;
        coordinator = std::make_unique<TransferCoordinator>(*services, options);
    }

    // The host services outlive the coordinator, as in the application: queued writes finish first.
    ~Device() {
        coordinator.reset();
        const auto nothing = []() -> QCoro::Task<> { co_return; };
        waitForTask(services->settingsQueue().run(nothing));
        waitForTask(services->historyQueue().run(nothing));
    }

    const QString &home() const { return m_home; }
    QString dataDir() const { return m_home + u"/.zelvan-ondrix"_qs; }
    QString saveDir() const { return m_home + u"/Downloads/ZelVanOndrix"_qs; }

    void start() { waitForTask(coordinator->start()); }
    void setSettings(const TransferSettings::Changes &changes) {
        waitForTask(coordinator->updateSettings(coordinator->settings().copyWith(changes)));
    }
    // How another device on this machine reaches this one.
    PeerDevice asPeer() const { return coordinator->selfDevice()->copyWith({.ip = u"127.0.0.1"_qs}); }

    QTemporaryDir m_ownHome;
    QString m_home;
    std::unique_ptr<HostServices> services;
    std::unique_ptr<TransferCoordinator> coordinator;
};

// Sends the items staged on `from` to `to` in the background, until `to` asks its user.
inline std::shared_ptr<TaskOutcome<TransferSession>> sendStagedUntilAsked(Device &from, Device &to) {
    auto sending = startTask(from.coordinator->sendStagedToPeer(to.asPeer(), std::nullopt));
    const qsizetype waiting = to.coordinator->pendingRequests().size();
    if (!QTest::qWaitFor([&] { return to.coordinator->pendingRequests().size() > waiting; }, 10000))
        qWarning("the receiver never asked");
    return sending;
}

// Stages `text` on `from` and sends it to `to` in the background, until `to` asks its user.
inline std::shared_ptr<TaskOutcome<TransferSession>> sendUntilAsked(Device &from, Device &to,
                                                                    const QString &text) {
    from.coordinator->addTextItem(text);
    return sendStagedUntilAsked(from, to);
}

// Stages the files at `paths` on `from` and sends them to `to` in the background, until `to` asks its user.
inline std::shared_ptr<TaskOutcome<TransferSession>> sendUntilAsked(Device &from, Device &to,
                                                                    const QStringList &paths) {
    waitForTask(from.coordinator->addFilesFromPaths(paths));
    return sendStagedUntilAsked(from, to);
}

} // namespace coordinator_device
