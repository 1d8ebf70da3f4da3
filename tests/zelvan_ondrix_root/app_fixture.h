#pragma once

#include "tests/support/fake_desktop_platform.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_for_task.h"
#include "zelvan_ondrix/root/application_root.h"
#include "zelvan_transfer/core/security/tls_identity.h"
#include "zelvan_transfer/engine/discovery/lan_discovery_service.h"

#include <QDir>
#include <QTcpServer>
#include <QTemporaryDir>
#include <memory>

// One application with a home folder of its own: its receiver listens on a free port, it talks only over
// 127.0.0.1 and runs without discovery, and its window and tray are a recording fake.
struct AppFixture {
    struct Setup {
        // The content of "appearance.json", none for no file.
        QByteArray appearance;
        QStringList preferredLocales{u"en-US"_qs};
        QLocale systemLocale{u"en_US"_qs};
    };

    QTemporaryDir home;
    Desktop desktop;
    std::unique_ptr<ondrix::ZelVanOndrixApp> app;

    AppFixture()
        : AppFixture(Setup{}) {}
    explicit AppFixture(const Setup &setup) {
        const QString dataDir = home.path() + u"/.zelvan-ondrix"_qs;
        QDir().mkpath(dataDir + u"/tls"_qs);
        // One identity for every fixture: no key is generated, so no key thread outlives a test.
        const QDir tls(sharedTlsFolder());
        for (const QString &name : tls.entryList(QDir::Files))
            QFile::copy(tls.filePath(name), dataDir + u"/tls/"_qs + name);
        test_files::write(dataDir + u"/settings.json"_qs,
                          "{\"port\":" + QByteArray::number(freePort()) + "}");
        if (!setup.appearance.isNull())
            test_files::write(dataDir + u"/appearance.json"_qs, setup.appearance);
        const ScopedEnvironment homeVariable("HOME", home.path());
        ondrix::ApplicationStart start = waitForTask(ondrix::loadApplication());
        ondrix::ZelVanOndrixApp::Options options;
        options.coordinator.listLanAddresses = [] { return QList<transfer::LanAddressInfo>(); };
        options.coordinator.makeDiscovery = [](quint16) { return nullptr; };
        options.coordinator.hostName = u"desk"_qs;
        options.preferredLocales = setup.preferredLocales;
        options.systemLocale = setup.systemLocale;
        app = std::make_unique<ondrix::ZelVanOndrixApp>(
            std::move(start), std::make_unique<FakePlatform>(desktop), std::move(options));
    }

    ondrix::TransferCoordinator &coordinator() { return app->coordinator(); }

    static QString sharedTlsFolder() {
        static QTemporaryDir folder;
        static const bool generated = [] {
            waitForTask(transfer::TlsIdentity::loadOrGenerate(folder.path()));
            return true;
        }();
        Q_UNUSED(generated);
        return folder.path();
    }

    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
};
