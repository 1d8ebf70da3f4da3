#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <optional>
#include <xcb/xcb.h>

// The test's own connection to the X display the program runs on: finds windows, reads their geometry and
// pixels, asks a window to close as a window manager would, and types and clicks through XTest.
class XDisplay {
public:
    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool connected() const { return m_connection && !xcb_connection_has_error(m_connection); }
    // The first mapped window (top-level or deeper) whose title or class is `name`.
    std::optional<xcb_window_t> findViewable(const QString &name) const;
    bool viewable(xcb_window_t window) const;
    // The rectangle of the topmost mapped pop-up (a menu, a tooltip): a top-level window that no window
    // manager places.
    std::optional<QRect> popup() const;
    // The window's rectangle on the screen.
    QRect geometry(xcb_window_t window) const;
    // The part of `wanted` that lies on the screen.
    QImage grab(const QRect &wanted) const;
    // Hands the window the keyboard, as a window manager does with a window it maps.
    void focus(xcb_window_t window) const;
    // WM_DELETE_WINDOW, the close button of a window manager.
    void requestClose(xcb_window_t window) const;
    bool hasSystemTray() const;
    // Asks for a new size, as a window manager would pass on a user's resize.
    void resize(xcb_window_t window, QSize size) const;
    void moveTo(QPoint at) const;
    void click(QPoint at, int button) const;
    // Presses and releases the key of an X keysym, while the keys of the `held` keysyms (Control_L, Shift_L)
    // are held down.
    void key(quint32 keysym, std::initializer_list<quint32> held = {}) const;

private:
    xcb_atom_t atom(const char *name) const;
    QString text(xcb_window_t window, xcb_atom_t property) const;
    bool matches(xcb_window_t window, const QString &name) const;
    // The key that gives `keysym`; 0 when the keyboard has none.
    xcb_keycode_t keycode(quint32 keysym) const;

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};
