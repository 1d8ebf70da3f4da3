/*
 * Stands in for the desktop that window and tray code drives: the platform fake and the tray it
 * hands out share one Desktop by reference, so calls on both land in a single log. Callbacks
 * passed in are parked there too, and a test invokes them to play a close, a tray click or a menu
 * choice. The Desktop must outlive both fakes, since even the tray's destructor writes to it.
 */
#pragma once

#include "zelvan_desktop/desktop_platform.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

// Records every platform operation in order; what exists is set per test.
struct Desktop {
    QStringList log;
    bool hasWindow = true;
    bool hasTray = true;
    bool hasImage = true;
    std::function<void()> onClose;
    std::function<void()> onTrayClick;
    std::function<void()> onShowItem;
    std::function<void()> onQuitItem;
};

class FakeTray final : public ZelvanTrayIcon {
public:
    explicit FakeTray(Desktop &desktop)
        : d(desktop) {}
    // Logged so that a test can see when the owner let go of the tray, and where that falls among
    // the window calls.
    ~FakeTray() override { d.log << u"tray disposed"_qs; }
    void setOnActivated(std::function<void()> onActivated) override {
        d.onTrayClick = std::move(onActivated);
    }
    void setImage(const QIcon &) override { d.log << u"tray image"_qs; }
    void setToolTip(const QString &text) override { d.log << u"tooltip "_qs + text; }
    bool setMenu(const QString &first, std::function<void()> onFirst, const QString &last,
                 std::function<void()> onLast) override {
        d.log << u"menu %1 | %2"_qs.arg(first, last);
        d.onShowItem = std::move(onFirst);
        d.onQuitItem = std::move(onLast);
        return true;
    }
    void setVisible(bool visible) override { d.log << (visible ? u"tray shown"_qs : u"tray hidden"_qs); }

private:
    Desktop &d;
};

class FakePlatform final : public ZelvanDesktopPlatform {
public:
    explicit FakePlatform(Desktop &desktop)
        : d(desktop) {}
    void ensureWindow() override {
        if (!d.hasWindow)
            throw std::runtime_error("no window");
    }
    void setMinimumSize(QSize size) override {
        d.log << u"minimum %1x%2"_qs.arg(size.width()).arg(size.height());
    }
    void setCloseListener(std::function<void()> onClose) override {
        // Has to come before the move, which empties the argument. An empty function logs
        // "unlisten" and leaves d.onClose empty, so calling it then would throw.
        d.log << (onClose ? u"listen"_qs : u"unlisten"_qs);
        d.onClose = std::move(onClose);
    }
    void setPreventClose(bool prevent) override { d.log << u"prevent close %1"_qs.arg(prevent); }
    void showWindow() override { d.log << u"show"_qs; }
    void focusWindow() override { d.log << u"focus"_qs; }
    void hideWindow() override { d.log << u"hide"_qs; }
    void destroyWindow() override { d.log << u"destroy"_qs; }
    std::unique_ptr<ZelvanTrayIcon> createTrayIcon() override {
        // Creation itself is not logged; a null result plays a desktop without a tray.
        return d.hasTray ? std::make_unique<FakeTray>(d) : nullptr;
    }
    std::optional<QIcon> loadImage(const QString &) override {
        // A null icon still counts as loaded, whatever the path; only nullopt means failure.
        return d.hasImage ? std::optional(QIcon()) : std::nullopt;
    }

private:
    Desktop &d;
};
