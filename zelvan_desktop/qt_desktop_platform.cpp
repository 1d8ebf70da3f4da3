/*
 * Carries out the window and tray operations on a QWindow and a QSystemTrayIcon. Close events
 * reach the shell through an event filter that sits on the window only while a listener is set,
 * and the prevent flag decides whether the window also handles the event. The window is not owned
 * and is held by a QPointer, which turns null when it is deleted. From then on ensureWindow and
 * setMinimumSize throw, while the show, focus, hide and destroy calls do nothing.
 */
#include "zelvan_desktop/qt_desktop_platform.h"

#include <QCloseEvent>
#include <QImage>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>
#include <stdexcept>

namespace {

class QtTrayIcon final : public ZelvanTrayIcon {
public:
    QtTrayIcon() {
        // The lambda may hold `this` because the sender is a member: the connection ends with the
        // icon.
        QObject::connect(&m_icon, &QSystemTrayIcon::activated,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // Other reasons, such as the right button's Context, must not raise
                             // the window as well.
                             const bool click =
                                 reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
                             if (click && m_onActivated)
                                 m_onActivated();
                         });
    }

    void setOnActivated(std::function<void()> onActivated) override {
        m_onActivated = std::move(onActivated);
    }
    void setImage(const QIcon &image) override { m_icon.setIcon(image); }
    void setToolTip(const QString &text) override { m_icon.setToolTip(text); }
    void setVisible(bool visible) override { m_icon.setVisible(visible); }

    bool setMenu(const QString &firstLabel, std::function<void()> onFirst, const QString &lastLabel,
                 std::function<void()> onLast) override {
        // setContextMenu does not take ownership, so the menu is kept in m_menu.
        auto menu = std::make_unique<QMenu>();
        menu->setObjectName(u"zelvanTrayMenu"_qs);
        // On a later turn of the loop: the quit releases this icon and its menu, which are still inside
        // their mouse release while `triggered` is delivered.
        QObject::connect(menu->addAction(firstLabel), &QAction::triggered, menu.get(), std::move(onFirst),
                         Qt::QueuedConnection);
        menu->addSeparator();
        // The menu is also the receiver, so a queued call that has not run yet is dropped when the
        // menu is destroyed.
        QObject::connect(menu->addAction(lastLabel), &QAction::triggered, menu.get(), std::move(onLast),
                         Qt::QueuedConnection);
        // The icon is pointed at the new menu before the assignment below destroys the previous
        // one.
        m_icon.setContextMenu(menu.get());
        m_menu = std::move(menu);
        return true;
    }

private:
    // The menu goes after the icon that shows it.
    std::unique_ptr<QMenu> m_menu;
    QSystemTrayIcon m_icon;
    std::function<void()> m_onActivated;
};

} // namespace

ZelvanQtDesktopPlatform::ZelvanQtDesktopPlatform(QWindow *window)
    : m_window(window) {}

void ZelvanQtDesktopPlatform::ensureWindow() {
    if (!m_window)
        throw std::runtime_error("The application has no window");
}

void ZelvanQtDesktopPlatform::setMinimumSize(QSize size) {
    ensureWindow();
    m_window->setMinimumSize(size);
}

void ZelvanQtDesktopPlatform::setCloseListener(std::function<void()> onClose) {
    m_onClose = std::move(onClose);
    if (!m_window)
        return;
    // Installing the same filter again only moves it to the front, so replacing the listener does
    // not make a close event arrive twice.
    if (m_onClose)
        m_window->installEventFilter(this);
    else
        m_window->removeEventFilter(this);
}

void ZelvanQtDesktopPlatform::setPreventClose(bool prevent) {
    // Takes effect only together with a listener: without one, eventFilter lets the close through
    // whatever the flag says.
    m_preventClose = prevent;
}

void ZelvanQtDesktopPlatform::showWindow() {
    if (m_window)
        m_window->show();
}

void ZelvanQtDesktopPlatform::focusWindow() {
    if (m_window) {
        m_window->raise();
        // Raising changes only the stacking; the keyboard focus has to be requested, and the
        // window system may refuse it.
        m_window->requestActivate();
    }
}

void ZelvanQtDesktopPlatform::hideWindow() {
    if (m_window)
        m_window->hide();
}

void ZelvanQtDesktopPlatform::destroyWindow() {
    // Later, so that the event or coroutine that asked for it is not inside the window when it goes.
    if (m_window)
        m_window->deleteLater();
}

std::unique_ptr<ZelvanTrayIcon> ZelvanQtDesktopPlatform::createTrayIcon() {
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return nullptr;
    return std::make_unique<QtTrayIcon>();
}

std::optional<QIcon> ZelvanQtDesktopPlatform::loadImage(const QString &path) {
    // Loaded as a QImage because that turns null for a missing or unreadable file, whereas a QIcon
    // made from a path does not report it.
    const QImage image(path);
    if (image.isNull())
        return std::nullopt;
    return QIcon(QPixmap::fromImage(image));
}

bool ZelvanQtDesktopPlatform::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_window || event->type() != QEvent::Close || !m_onClose)
        return false;
    // Taken before the listener runs: it may remove itself.
    const bool prevent = m_preventClose;
    const std::function<void()> onClose = m_onClose;
    onClose();
    if (!prevent)
        return false;
    // Ignoring the event tells Qt that the close was refused, and returning true keeps it from the
    // window's own handling.
    event->ignore();
    return true;
}
