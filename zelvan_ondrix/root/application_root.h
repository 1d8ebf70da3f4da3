#pragma once

#include "zelvan_desktop/desktop_shell.h"
#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/startup/startup.h"

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <memory>

class ZelvanAppearanceScope;
class ZelvanSharedRun;

namespace ondrix {

class AppLocalizations;

// The application's root: owns the transfer coordinator and the desktop shell for the whole run, starts the
// one and initialises the other with tray labels in the interface language, and keeps the kit's theme, text
// scale, bold text and reduced motion in step with the appearance controller. Disposing (also by
// destruction) shuts both down once.
class ZelVanOndrixApp : public QObject {
    Q_OBJECT

public:
    // What tests replace; the defaults are the machine's own.
    struct Options {
        TransferCoordinator::Options coordinator;
        // The system's preferred languages, most preferred first, and its current locale.
        QStringList preferredLocales = QLocale::system().uiLanguages();
        QLocale systemLocale = QLocale::system();
    };

    ZelVanOndrixApp(ApplicationStart start, std::unique_ptr<ZelvanDesktopPlatform> platform, Options options,
                    QObject *parent = nullptr);
    ~ZelVanOndrixApp() override;

    // Starts the coordinator and initialises the shell, neither awaited.
    void setUp();
    void dispose();

    HostServices &services() { return *m_start.services; }
    ZelvanAppearanceController &appearance() { return *m_start.appearance; }
    TransferCoordinator &coordinator() { return *m_coordinator; }
    ZelvanDesktopShell &desktopShell() { return *m_desktopShell; }
    // The screens' language, resolved once at start.
    const AppLocalizations &texts() const { return *m_texts; }
    // The product name in the interface language.
    QString title() const;

private:
    QCoro::Task<> initDesktopShell();
    QCoro::Task<> shutDown();

    ApplicationStart m_start;
    Options m_options;
    const AppLocalizations *m_texts;
    std::unique_ptr<TransferCoordinator> m_coordinator;
    std::unique_ptr<ZelvanDesktopShell> m_desktopShell;
    std::unique_ptr<ZelvanAppearanceScope> m_appearanceScope;
    std::shared_ptr<ZelvanSharedRun> m_startRun;
    bool m_disposed = false;
};

} // namespace ondrix
