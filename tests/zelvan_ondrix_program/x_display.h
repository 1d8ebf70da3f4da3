#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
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
    // The window's rectangle on the screen.
    QRect geometry(xcb_window_t window) const;
    // The part of `wanted` that lies on the screen.
    QImage grab(const QRect &wanted) const;
    // WM_DELETE_WINDOW, the close button of a window manager.
    void requestClose(xcb_window_t window) const;
    bool hasSystemTray() const;
    // Asks for a new size, as a window manager would pass on a user's resize.
    void resize(xcb_window_t window, QSize size) const;
    void moveTo(QPoint at) const;
    void click(QPoint at, int button) const;
    // Presses and releases the key of an X keysym.
    void key(quint32 keysym) const;

private:
    xcb_atom_t atom(const char *name) const;
    QString text(xcb_window_t window, xcb_atom_t property) const;
    bool matches(xcb_window_t window, const QString &name) const;

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};
