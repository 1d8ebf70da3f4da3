#pragma once

#include "zelvan_desktop/desktop_platform.h"
#include "zelvan_desktop/tray_labels.h"

#include <QCoro/QCoroTask>
#include <QLoggingCategory>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcZelvanDesktop)

class ZelvanSharedRun;

// The desktop application's window behaviour and tray icon: a minimum window size, a tray icon with a
// tooltip and a show / quit menu, closing to the tray while the tray is ready, and one orderly quit that runs
// the application's shutdown before the window goes. `init`, `quit` and `dispose` each run once: every
// caller awaits the same run, so overlapping or repeated calls are safe.
class ZelvanDesktopShell : public QObject {
    Q_OBJECT

public:
    using OnQuit = std::function<QCoro::Task<>()>;

    static constexpr QSize defaultMinimumSize{760, 540};

    ZelvanDesktopShell(QSize minimumSize, OnQuit onQuit, std::unique_ptr<ZelvanDesktopPlatform> platform,
                       QObject *parent = nullptr);
    ~ZelvanDesktopShell() override;

    // The tray icon's image beside the running program: data/engine_assets/assets/icon/ondrix_tray.png.
    static QString trayIconPath();
    // Tests point the shell at another file.
    void setTrayIconPath(QString path) { m_trayIconPath = std::move(path); }

    // Fails only when the window cannot be set up; without a tray the shell runs on and closing quits.
    QCoro::Task<> init(ZelvanTrayLabels labels);
    void setLabels(const ZelvanTrayLabels &labels);
    void setIconAsset();
    void show();
    void hide();
    void onWindowClose();
    QCoro::Task<> quit();
    // Starts the quit without awaiting it, for events that have nobody to hand a failure to but the log
    // (window, menu, signal); `failurePrefix` opens its log line.
    void quitInBackground(QString failurePrefix);
    QCoro::Task<> dispose();

    bool windowReady() const { return m_windowReady; }
    bool trayReady() const { return m_trayReady; }
    const std::optional<ZelvanTrayLabels> &currentLabels() const { return m_currentLabels; }

private:
    QCoro::Task<> initialise(ZelvanTrayLabels labels);
    void setUpTray(const ZelvanTrayLabels &labels);
    QCoro::Task<> runQuit();
    QCoro::Task<> runDispose();
    void releaseTray();
    bool leaving() const { return m_pendingQuit || m_pendingDispose; }

    QSize m_minimumSize;
    OnQuit m_onQuit;
    std::unique_ptr<ZelvanDesktopPlatform> m_platform;
    QString m_trayIconPath;
    std::unique_ptr<ZelvanTrayIcon> m_trayIcon;
    std::optional<QIcon> m_trayImage;
    std::optional<ZelvanTrayLabels> m_currentLabels;
    bool m_windowReady = false;
    std::shared_ptr<ZelvanSharedRun> m_pendingInit;
    std::shared_ptr<ZelvanSharedRun> m_pendingQuit;
    std::shared_ptr<ZelvanSharedRun> m_pendingDispose;
    bool m_trayReady = false;
};
