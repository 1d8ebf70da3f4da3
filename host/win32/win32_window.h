#pragma once

#include <string>
#include <windows.h>

// A top-level window scaled to its monitor's DPI, with the system's light or dark title bar and one child
// window filling its client area. Subclasses hook into creation, destruction and the window's messages.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        unsigned width;
        unsigned height;
    };

    Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;
    virtual ~Win32Window();

    // Creates the window, hidden, at `origin` with `size`, both in logical units scaled by the DPI of the
    // monitor nearest to `origin`. An earlier window of this object is destroyed first. False when the window
    // cannot be created or AfterCreate fails.
    bool Open(const std::wstring &title, const Point &origin, const Size &size);
    // Whether destroying the window posts the quit message.
    void SetQuitOnDestroy(bool quit);
    RECT ClientArea() const;
    // Makes `child` the content: a child window filling the client area, with the focus.
    void AttachContent(HWND child);
    // Shows the window in its normal state; true when it was visible before.
    bool ShowNormal();
    void DestroyNative();

protected:
    virtual LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    // Runs once the native window exists; false makes Open fail.
    virtual bool AfterCreate();
    // Runs when the native window is about to go.
    virtual void BeforeDestroy();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    bool quitOnDestroy = false;
    HWND windowHandle = nullptr;
    HWND childContent = nullptr;

    static inline int liveCount = 0;
};

// Gives `window` a dark title bar when the user's apps use the dark theme, a light one otherwise; leaves it
// as the system draws it when the setting cannot be read.
void ApplyTitleBarTheme(HWND window);
