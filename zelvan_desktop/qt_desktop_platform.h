#pragma once

#include "zelvan_desktop/desktop_platform.h"

#include <QObject>
#include <QPointer>

class QWindow;

// The shell's window and tray operations on a Qt window and QSystemTrayIcon. Needs a QApplication for the
// tray's menu.
class ZelvanQtDesktopPlatform final : public QObject, public ZelvanDesktopPlatform {
    Q_OBJECT

public:
    explicit ZelvanQtDesktopPlatform(QWindow *window);

    void ensureWindow() override;
    void setMinimumSize(QSize size) override;
    void setCloseListener(std::function<void()> onClose) override;
    void setPreventClose(bool prevent) override;
    void showWindow() override;
    void focusWindow() override;
    void hideWindow() override;
    void destroyWindow() override;
    std::unique_ptr<ZelvanTrayIcon> createTrayIcon() override;
    std::optional<QIcon> loadImage(const QString &path) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWindow> m_window;
    std::function<void()> m_onClose;
    bool m_preventClose = false;
};
