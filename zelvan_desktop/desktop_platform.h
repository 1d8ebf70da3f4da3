#pragma once

#include <QIcon>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// A tray icon of the notification area. Dropping it removes it.
class ZelvanTrayIcon {
public:
    virtual ~ZelvanTrayIcon() = default;
    // A click or a double-click on the icon; the context menu opens on the right button.
    virtual void setOnActivated(std::function<void()> onActivated) = 0;
    virtual void setImage(const QIcon &image) = 0;
    virtual void setToolTip(const QString &text) = 0;
    // Installs a context menu of two items with a separator between them; false when it cannot be made.
    virtual bool setMenu(const QString &firstLabel, std::function<void()> onFirst, const QString &lastLabel,
                         std::function<void()> onLast) = 0;
    virtual void setVisible(bool visible) = 0;
};

// The operations of the desktop's window and notification area that the shell relies on. Failures throw.
class ZelvanDesktopPlatform {
public:
    virtual ~ZelvanDesktopPlatform() = default;

    // Throws when there is no window to manage.
    virtual void ensureWindow() = 0;
    virtual void setMinimumSize(QSize size) = 0;
    // The close button's event; an empty callback removes the listener.
    virtual void setCloseListener(std::function<void()> onClose) = 0;
    // While on, the close button only raises the close event.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void showWindow() = 0;
    virtual void focusWindow() = 0;
    virtual void hideWindow() = 0;
    virtual void destroyWindow() = 0;

    // None when the desktop has no notification area.
    virtual std::unique_ptr<ZelvanTrayIcon> createTrayIcon() = 0;
    // None when the file is missing or not an image.
    virtual std::optional<QIcon> loadImage(const QString &path) = 0;
};
