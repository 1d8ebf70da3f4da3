#include "zelvan_ondrix/root/application_root.h"

#include "zelvan/appearance_page/appearance_scope.h"
#include "zelvan/core/error_text.h"
#include "zelvan_desktop/shared_run.h"
#include "zelvan_ondrix/l10n/app_localizations.h"

#include <QLoggingCategory>

namespace ondrix {

// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcOndrixRoot, "zelvan.ondrix.root", QtInfoMsg)

ZelVanOndrixApp::ZelVanOndrixApp(ApplicationStart start, std::unique_ptr<ZelvanDesktopPlatform> platform,
                                 Options options, QObject *parent)
    : QObject(parent)
    , m_start(std::move(start))
    , m_options(std::move(options))
    , m_texts(&resolveAppLocalizations(m_start.appearance->localeCode(), m_options.preferredLocales))
    , m_coordinator(std::make_unique<TransferCoordinator>(*m_start.services, m_options.coordinator))
    , m_desktopShell(std::make_unique<ZelvanDesktopShell>(
          ZelvanDesktopShell::defaultMinimumSize, [this] { return shutDown(); }, std::move(platform))) {
    m_appearanceScope = std::make_unique<ZelvanAppearanceScope>();
    m_appearanceScope->setController(m_start.appearance.get());
    // Peers can still send while the window is hidden in the tray; what needs an answer brings it back.
    connect(m_coordinator.get(), &TransferCoordinator::attentionNeeded, this,
            [this] { m_desktopShell->show(); });
}

ZelVanOndrixApp::~ZelVanOndrixApp() {
    dispose();
}

QString ZelVanOndrixApp::title() const {
    return m_texts->appTitle();
}

void ZelVanOndrixApp::setUp() {
    m_startRun = ZelvanSharedRun::start(m_coordinator->start());
    [[maybe_unused]] const QCoro::Task<> initialising = initDesktopShell();
}

QCoro::Task<> ZelVanOndrixApp::initDesktopShell() {
    try {
        const AppLocalizations &tray =
            trayAppLocalizations(m_start.appearance->localeCode(), m_options.systemLocale);
        co_await m_desktopShell->init(ZelvanTrayLabels{
            .title = tray.appTitle(), .showLabel = tray.trayShow(), .quitLabel = tray.trayQuit()});
    } catch (...) {
        // Without a tray the application runs on, and closing the window quits.
        qCDebug(lcOndrixRoot) << "setting up the desktop shell failed:"
                              << zelvanErrorText(std::current_exception());
    }
}

QCoro::Task<> ZelVanOndrixApp::shutDown() {
    // A start still in progress ends first, so that the shutdown finds everything it has to stop.
    if (std::shared_ptr<ZelvanSharedRun> starting = m_startRun) {
        try {
            co_await starting->result();
        } catch (...) {
            // A failed start is the coordinator's start error; the shutdown goes on.
            qCDebug(lcOndrixRoot) << "shutting down after a failed start:"
                                  << zelvanErrorText(std::current_exception());
        }
    }
    co_await m_coordinator->shutdown();
}

void ZelVanOndrixApp::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    [[maybe_unused]] const QCoro::Task<> disposing = m_desktopShell->dispose();
    [[maybe_unused]] const QCoro::Task<> stopping = m_coordinator->shutdown();
    m_coordinator->dispose();
}

} // namespace ondrix
