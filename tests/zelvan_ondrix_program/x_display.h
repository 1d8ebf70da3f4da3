#pragma once

#include <QByteArray>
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
    // `name` is an X display name such as ":3"; without one, the display of $DISPLAY.
    explicit XDisplay(const QByteArray &name = {});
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
    // Types printable ASCII text key by key, with Shift where a character needs it.
    void type(const QString &text) const;

private:
    xcb_atom_t atom(const char *name) const;
    QString text(xcb_window_t window, xcb_atom_t property) const;
    bool matches(xcb_window_t window, const QString &name) const;
    struct KeyPlace {
        xcb_keycode_t code = 0; // 0 when the keyboard has no key for the keysym
        bool shifted = false;
    };
    // The key that gives `keysym`, and whether it gives it with Shift.
    KeyPlace place(quint32 keysym) const;
    xcb_keycode_t keycode(quint32 keysym) const { return place(keysym).code; }

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};
