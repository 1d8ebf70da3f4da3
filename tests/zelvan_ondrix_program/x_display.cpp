/*
 * Drives and inspects another program's windows through one xcb connection. Queries send a request
 * and block at once for its reply, which take() owns; a failed request becomes an empty result
 * instead of an error. Searches start at the root window of m_screen, which is set only when the
 * connection succeeded, so connected() must hold before the other methods are used. Input and
 * window changes wait for no reply, so they are flushed to leave the client's buffer.
 */
#include "tests/zelvan_ondrix_program/x_display.h"

#include <QList>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xtest.h>

namespace {

// xcb hands over a reply as malloc'd memory that the caller must free, hence std::free as the
// deleter.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> take(T *reply) {
    return Reply<T>(reply, &std::free);
}

} // namespace

XDisplay::XDisplay(const QByteArray &name) {
    // A null name makes xcb read $DISPLAY. On failure xcb returns a connection in an error state,
    // not null, which is why connected() asks for the error as well.
    m_connection = xcb_connect(name.isEmpty() ? nullptr : name.constData(), nullptr);
    if (connected())
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
}

XDisplay::~XDisplay() {
    if (m_connection)
        xcb_disconnect(m_connection);
}

xcb_atom_t XDisplay::atom(const char *name) const {
    // The 0 lets the server create an atom it does not know yet, so XCB_ATOM_NONE here means that
    // the request failed.
    auto reply = take(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QString XDisplay::text(xcb_window_t window, xcb_atom_t property) const {
    // Any property type is accepted, so one method reads both old and UTF-8 titles. The length
    // counts units of four bytes: 1024 reads at most 4096 bytes, and a longer value is cut.
    auto reply = take(xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
        nullptr));
    if (!reply)
        return {};
    // The value has no closing zero byte, so its length must be passed along. A property the
    // window lacks has length 0 and gives an empty string.
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply.get()));
    return QString::fromUtf8(bytes, xcb_get_property_value_length(reply.get()));
}

// An empty `name` matches a window without a title, because a missing property reads as empty
// text.
bool XDisplay::matches(xcb_window_t window, const QString &name) const {
    if (text(window, atom("_NET_WM_NAME")) == name || text(window, XCB_ATOM_WM_NAME) == name)
        return true;
    // WM_CLASS holds the instance and the class, each ending in a zero byte.
    return text(window, XCB_ATOM_WM_CLASS).split(QChar(0)).contains(name);
}

// A mapped window inside an unmapped parent is not viewable to X, so this is false for it. It is
// also false for a window that is already gone, as no reply comes.
bool XDisplay::viewable(xcb_window_t window) const {
    auto reply = take(xcb_get_window_attributes_reply(
        m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

std::optional<QRect> XDisplay::popup() const {
    auto tree =
        take(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_screen->root), nullptr));
    if (!tree)
        return std::nullopt;
    // The children come bottom to top.
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    // Going from the last child down makes the first hit the topmost one.
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i) {
        auto attributes = take(xcb_get_window_attributes_reply(
            m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr));
        // A window can vanish between the tree query and this one; it then has no attributes and
        // is skipped. If it vanishes just after this check, the result holds a null rectangle, not
        // nullopt.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && attributes->override_redirect)
            return geometry(children[i]);
    }
    return std::nullopt;
}

std::optional<xcb_window_t> XDisplay::findViewable(const QString &name) const {
    // The queue makes the search breadth first: a top-level window is tried before the windows
    // inside it, so the match nearest to the root wins.
    QList<xcb_window_t> pending{m_screen->root};
    while (!pending.isEmpty()) {
        const xcb_window_t window = pending.takeFirst();
        if (window != m_screen->root && viewable(window) && matches(window, name))
            return window;
        auto tree = take(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr));
        // The window was closed during the search; the rest of the queue is still worth trying.
        if (!tree)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            pending << children[i];
    }
    return std::nullopt;
}

// A window's own x and y are relative to its parent, which may be a window manager's frame, so the
// position comes from translating its corner (0, 0) to the root. With a frame at (100, 50) and the
// window at (4, 24) inside it, the result starts at (104, 74), borders aside. A null rectangle
// means that either request failed.
QRect XDisplay::geometry(xcb_window_t window) const {
    auto size = take(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    auto place = take(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_screen->root, 0, 0), nullptr));
    if (!size || !place)
        return {};
    return QRect(place->dst_x, place->dst_y, size->width, size->height);
}

QImage XDisplay::grab(const QRect &wanted) const {
    // Only what lies on the screen can be read.
    const QRect area = wanted.intersected(QRect(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels));
    auto reply =
        take(xcb_get_image_reply(m_connection,
                                 xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root,
                                               area.x(), area.y(), area.width(), area.height(), ~0u),
                                 nullptr));
    // The view below reads four bytes per pixel as RGB32, which suits a screen of depth 24; for
    // other depths the result is a null image.
    if (!reply || reply->depth != 24)
        return {};
    // This image only points into the reply's memory, which is freed on return, so the deep copy
    // is what may leave the method.
    const QImage view(xcb_get_image_data(reply.get()), area.width(), area.height(), QImage::Format_RGB32);
    return view.copy();
}

void XDisplay::requestClose(xcb_window_t window) const {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever events that client selected.
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    xcb_flush(m_connection);
}

void XDisplay::focus(xcb_window_t window) const {
    // The window must be viewable, or the server refuses the focus. POINTER_ROOT is where the
    // focus falls back to once the window is gone.
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
}

bool XDisplay::hasSystemTray() const {
    auto reply = take(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, atom("_NET_SYSTEM_TRAY_S0")), nullptr));
    return reply && reply->owner != XCB_NONE;
}

void XDisplay::resize(xcb_window_t window, QSize size) const {
    // The values must follow the order of the mask bits, width before height. X refuses a size of
    // zero.
    const uint32_t values[] = {static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height())};
    xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    xcb_flush(m_connection);
}

void XDisplay::moveTo(QPoint at) const {
    // For a motion event the 0 after the type means absolute coordinates, here those of the root
    // window.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_screen->root, at.x(), at.y(),
                        0);
    xcb_flush(m_connection);
}

// Button events carry no position of their own, so the pointer has to move first. In the usual X
// numbering 1 is left, 2 middle and 3 right.
void XDisplay::click(QPoint at, int button) const {
    moveTo(at);
    xcb_test_fake_input(m_connection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
}

XDisplay::KeyPlace XDisplay::place(quint32 keysym) const {
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto mapping = take(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr));
    if (!mapping)
        return {};
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perCode = mapping->keysyms_per_keycode;
    // The table is flat, with perCode entries for each key. With min_keycode 8 and 7 entries per
    // key, index 211 is key 8 + 30 = 38 and column 1, so Shift is needed. The first hit wins,
    // which is the lowest key code that has the keysym.
    for (int i = 0; i < count * perCode; ++i) {
        // A key's keysyms run unshifted, shifted, then those of other groups.
        if (symbols[i] == keysym)
            return {static_cast<xcb_keycode_t>(setup->min_keycode + i / perCode), i % perCode == 1};
    }
    return {};
}

void XDisplay::key(quint32 keysym, std::initializer_list<quint32> held) const {
    const xcb_keycode_t code = keycode(keysym);
    // Code 0 means that the keyboard lacks the keysym, and then no modifier is pressed either.
    if (!code)
        return;
    // All modifiers are looked up before the first press, so no key is down while the server is
    // being asked. One without a key is left out.
    QList<xcb_keycode_t> modifiers;
    for (const quint32 modifier : held) {
        if (const xcb_keycode_t modifierCode = keycode(modifier))
            modifiers << modifierCode;
    }
    for (const xcb_keycode_t modifier : modifiers)
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, modifier, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    // Releasing in reverse order nests the keys as a hand would: Control, Shift, key, then Shift
    // up and Control up.
    for (auto modifier = modifiers.crbegin(); modifier != modifiers.crend(); ++modifier)
        xcb_test_fake_input(m_connection, XCB_KEY_RELEASE, *modifier, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(m_connection);
}

void XDisplay::type(const QString &text) const {
    constexpr quint32 shift = 0xffe1;
    for (const QChar character : text) {
        // Printable ASCII characters are their own keysyms.
        const quint32 keysym = character.unicode();
        // "A" sits in the shifted column and gets Shift, "a" does not. A character without a key
        // counts as unshifted, and key() then sends nothing for it.
        if (place(keysym).shifted)
            key(keysym, {shift});
        else
            key(keysym);
    }
}
