/*
 * Drives a window and its tray icon through start, hiding, quitting and disposal, with the
 * platform object doing the actual work. Start, quit and disposal are each kept as a shared run in
 * a field, which later callers join. Quitting waits for a start under way, runs the application's
 * shutdown, disposes and then destroys the window. The ready flags decide what a close or show
 * request does, and both are cleared by disposal.
 */
#include "zelvan_desktop/desktop_shell.h"

#include "zelvan/core/error_text.h"
#include "zelvan_desktop/shared_run.h"

#include <QCoreApplication>
#include <QDir>
#include <stdexcept>

// Debug messages of this category are off by default, so the failures logged below appear only
// when a logging rule turns them on.
Q_LOGGING_CATEGORY(lcZelvanDesktop, "zelvan.desktop", QtInfoMsg)

namespace {

// Awaits `run` while holding it, so that a caller clearing its field does not end it under the wait.
QCoro::Task<> awaitRun(std::shared_ptr<ZelvanSharedRun> run) {
    co_await run->result();
}

// Awaits the run in `field`; when it fails and is still the one there, clears it so that a later call tries
// again.
QCoro::Task<> awaitRetryable(std::shared_ptr<ZelvanSharedRun> &field) {
    std::shared_ptr<ZelvanSharedRun> run = field;
    try {
        co_await run->result();
    } catch (...) {
        // Several callers may wait for the same failed run. The first to wake clears the field and
        // a new attempt may fill it, which the others must not throw away.
        if (field == run)
            field.reset();
        throw;
    }
}

} // namespace

ZelvanDesktopShell::ZelvanDesktopShell(QSize minimumSize, OnQuit onQuit,
                                       std::unique_ptr<ZelvanDesktopPlatform> platform, QObject *parent)
    : QObject(parent)
    , m_minimumSize(minimumSize)
    , m_onQuit(std::move(onQuit))
    , m_platform(std::move(platform))
    , m_trayIconPath(trayIconPath()) {}

ZelvanDesktopShell::~ZelvanDesktopShell() = default;

QString ZelvanDesktopShell::trayIconPath() {
    return QDir(QCoreApplication::applicationDirPath())
        .filePath(u"data/engine_assets/assets/icon/ondrix_tray.png"_qs);
}

QCoro::Task<> ZelvanDesktopShell::init(ZelvanTrayLabels labels) {
    if (leaving())
        co_return;
    // Only the call that starts the run has its labels used. After a success the field stays set,
    // so later calls complete without setting anything up again.
    if (!m_pendingInit)
        m_pendingInit = ZelvanSharedRun::start(initialise(std::move(labels)));
    co_await awaitRetryable(m_pendingInit);
}

QCoro::Task<> ZelvanDesktopShell::initialise(ZelvanTrayLabels labels) {
    m_platform->ensureWindow();
    m_platform->setMinimumSize(m_minimumSize);
    m_platform->setCloseListener([this] { onWindowClose(); });
    // Set only once the platform calls above have succeeded; a throw from them leaves it false and
    // reaches the callers of init.
    m_windowReady = true;
    // A tray failure ends here, so the start still succeeds, with m_trayReady left false.
    try {
        setUpTray(labels);
    } catch (...) {
        releaseTray();
        qCDebug(lcZelvanDesktop).noquote()
            << u"Tray unavailable: "_qs + zelvanErrorText(std::current_exception());
    }
    co_return;
}

void ZelvanDesktopShell::setUpTray(const ZelvanTrayLabels &labels) {
    m_trayIcon = m_platform->createTrayIcon();
    if (!m_trayIcon)
        return;
    m_trayIcon->setOnActivated([this] { show(); });
    setIconAsset();
    // setIconAsset returns quietly when the image cannot be loaded, so the empty m_trayImage is
    // what shows the failure.
    if (!m_trayImage)
        throw std::runtime_error("Tray icon unavailable");
    setLabels(labels);
    m_trayIcon->setVisible(true);
    // Comes after the icon is visible: once closing only hides the window, the user needs the icon
    // to bring it back.
    m_platform->setPreventClose(true);
    m_trayReady = true;
}

void ZelvanDesktopShell::setLabels(const ZelvanTrayLabels &labels) {
    if (!m_trayIcon || m_currentLabels == labels)
        return;
    m_trayIcon->setToolTip(labels.title);
    const bool installed = m_trayIcon->setMenu(
        labels.showLabel, [this] { show(); }, labels.quitLabel,
        [this] { quitInBackground(u"Quit failed: "_qs); });
    // Labels are remembered only when the menu was installed, so a repeated call with the same
    // labels tries again after a failure.
    if (installed)
        m_currentLabels = labels;
}

void ZelvanDesktopShell::setIconAsset() {
    std::optional<QIcon> image = m_platform->loadImage(m_trayIconPath);
    if (!image || !m_trayIcon)
        return;
    m_trayIcon->setImage(*image);
    m_trayImage = std::move(image);
}

void ZelvanDesktopShell::show() {
    if (!m_windowReady || leaving())
        return;
    m_platform->showWindow();
    m_platform->focusWindow();
}

void ZelvanDesktopShell::hide() {
    if (m_windowReady)
        m_platform->hideWindow();
}

void ZelvanDesktopShell::onWindowClose() {
    if (leaving())
        return;
    // With a ready tray the close only hides the window, and a failure to hide is logged without
    // turning into a quit.
    if (m_trayReady) {
        try {
            hide();
        } catch (...) {
            qCDebug(lcZelvanDesktop).noquote()
                << u"Desktop window close action failed: "_qs + zelvanErrorText(std::current_exception());
        }
        return;
    }
    quitInBackground(u"Desktop window close action failed: "_qs);
}

void ZelvanDesktopShell::quitInBackground(QString failurePrefix) {
    // The lambda captures nothing: the shell and the prefix are parameters, which the coroutine
    // keeps in its own frame, while captures would go with the lambda object at the end of this
    // statement. Dropping the task does not stop the coroutine.
    [[maybe_unused]] const QCoro::Task<> quitting = [](ZelvanDesktopShell *shell,
                                                       QString prefix) -> QCoro::Task<> {
        try {
            co_await shell->quit();
        } catch (...) {
            qCDebug(lcZelvanDesktop).noquote() << prefix + zelvanErrorText(std::current_exception());
        }
    }(this, std::move(failurePrefix));
}

QCoro::Task<> ZelvanDesktopShell::quit() {
    if (!m_pendingQuit)
        m_pendingQuit = ZelvanSharedRun::start(runQuit());
    // If the application's shutdown throws, the window is still there and the field is cleared, so
    // the user can quit again.
    co_await awaitRetryable(m_pendingQuit);
}

QCoro::Task<> ZelvanDesktopShell::runQuit() {
    if (m_pendingInit) {
        try {
            co_await awaitRun(m_pendingInit);
        } catch (...) {
            // A window that never came up still lets the application shut down.
            qCDebug(lcZelvanDesktop).noquote()
                << u"Quitting after a failed start: "_qs + zelvanErrorText(std::current_exception());
        }
    }
    // A disposal already under way takes precedence: the quit then only waits for it, and neither
    // calls m_onQuit nor destroys the window.
    if (m_pendingDispose) {
        co_await awaitRun(m_pendingDispose);
        co_return;
    }
    // Taken before the shutdown: a disposal that comes in while it runs must not leave the window standing.
    const bool windowWasReady = m_windowReady;
    co_await m_onQuit();
    co_await dispose();
    if (windowWasReady)
        m_platform->destroyWindow();
}

QCoro::Task<> ZelvanDesktopShell::dispose() {
    if (!m_pendingDispose)
        m_pendingDispose = ZelvanSharedRun::start(runDispose());
    // Unlike start and quit, a failed disposal is not cleared, so each later call gets the same
    // failure.
    co_await awaitRun(m_pendingDispose);
}

QCoro::Task<> ZelvanDesktopShell::runDispose() {
    std::exception_ptr initError;
    if (m_pendingInit) {
        try {
            co_await awaitRun(m_pendingInit);
        } catch (...) {
            // Kept until the end, so that a failed start does not keep the listener and the tray
            // from being released.
            initError = std::current_exception();
        }
    }
    if (m_windowReady)
        m_platform->setCloseListener({});
    m_windowReady = false;
    releaseTray();
    if (m_trayReady)
        m_platform->setPreventClose(false);
    m_trayReady = false;
    if (initError)
        std::rethrow_exception(initError);
}

void ZelvanDesktopShell::releaseTray() {
    m_currentLabels.reset();
    // Moved out first, so that m_trayIcon is already empty while the icon is being taken down. If
    // hiding throws, the local pointer still destroys it.
    std::unique_ptr<ZelvanTrayIcon> icon = std::move(m_trayIcon);
    if (icon) {
        try {
            icon->setVisible(false);
            icon.reset();
        } catch (...) {
            qCDebug(lcZelvanDesktop).noquote()
                << u"Tray dispose failed: "_qs + zelvanErrorText(std::current_exception());
        }
    }
    m_trayImage.reset();
}
