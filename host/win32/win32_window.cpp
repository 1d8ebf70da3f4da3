/*
 * Runs one native window per object and routes its messages to that object. Open creates the
 * window and lets a subclass finish in AfterCreate; the window procedure stores the object in the
 * window at WM_NCCREATE and hands later messages to HandleMessage. Destruction starts either in
 * DestroyNative or with a WM_DESTROY from the system, and both ways run BeforeDestroy and leave
 * windowHandle null. The static liveCount counts objects, not native windows, and decides when the
 * shared window class is unregistered.
 */
#include "win32_window.h"

#include "resources/resource.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

namespace {

constexpr wchar_t windowClassName[] = L"ENGINE_RUNNER_WIN32_WINDOW";
// The desktop window manager's attribute for a dark title bar; older SDK headers lack its name.
constexpr DWORD immersiveDarkModeAttribute = 20;
constexpr UINT logicalDpi = 96;

bool windowClassRegistered = false;

void RegisterWindowClass(WNDPROC procedure) {
    if (windowClassRegistered)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = windowClassName;
    RegisterClassW(&windowClass);
    windowClassRegistered = true;
}

void UnregisterWindowClass() {
    UnregisterClassW(windowClassName, nullptr);
    windowClassRegistered = false;
}

UINT MonitorDpi(HMONITOR monitor) {
    UINT dpiX = 0;
    UINT dpiY = 0;
    // A monitor that cannot be queried counts as unscaled, which also keeps a zero DPI out of the
    // scale.
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) || dpiX == 0)
        return logicalDpi;
    return dpiX;
}

int Scale(int value, double scale) {
    // The cast drops the fraction: 10 at a scale of 1.25 gives 12.
    return static_cast<int>(value * scale);
}

// Makes the frame and caption of a window follow its monitor's DPI, where the system offers it.
void EnableFrameScaling(HWND window) {
    const HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI *)(HWND);
    // Looked up at run time, so the program still starts on a system whose User32 lacks the
    // function.
    if (const auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
            reinterpret_cast<void *>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

void FillClientArea(HWND parent, HWND child) {
    RECT frame;
    GetClientRect(parent, &frame);
    MoveWindow(child, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
}

} // namespace

Win32Window::Win32Window() {
    ++liveCount;
}

Win32Window::~Win32Window() {
    // Counted down first, so that DestroyNative sees zero for the last object and unregisters the
    // class.
    --liveCount;
    DestroyNative();
}

bool Win32Window::Open(const std::wstring &title, const Point &origin, const Size &size) {
    DestroyNative();
    RegisterWindowClass(WindowProc);

    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    // At 144 DPI the scale is 1.5: a 1280 × 720 window at 10, 10 is created as 1920 × 1080 at 15,
    // 15.
    const double scale = MonitorDpi(monitor) / static_cast<double>(logicalDpi);
    const HWND window = CreateWindowExW(
        0, windowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
        Scale(origin.y, scale), Scale(static_cast<int>(size.width), scale),
        Scale(static_cast<int>(size.height), scale), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplyTitleBarTheme(window);
    return AfterCreate();
}

void Win32Window::SetQuitOnDestroy(bool quit) {
    quitOnDestroy = quit;
}

RECT Win32Window::ClientArea() const {
    RECT frame{};
    GetClientRect(windowHandle, &frame);
    return frame;
}

void Win32Window::AttachContent(HWND child) {
    childContent = child;
    SetParent(child, windowHandle);
    FillClientArea(windowHandle, child);
    SetFocus(child);
}

bool Win32Window::ShowNormal() {
    return ShowWindow(windowHandle, SW_SHOWNORMAL);
}

void Win32Window::DestroyNative() {
    // An override must bear repeated calls: this one comes even when no window exists, and
    // DestroyWindow below leads to another through WM_DESTROY.
    BeforeDestroy();
    if (windowHandle) {
        DestroyWindow(windowHandle);
        windowHandle = nullptr;
    }
    if (liveCount == 0)
        UnregisterWindowClass();
}

bool Win32Window::AfterCreate() {
    return true;
}

void Win32Window::BeforeDestroy() {}

LRESULT CALLBACK Win32Window::WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *that = static_cast<Win32Window *>(creation->lpCreateParams);
        // The object arrives as the last argument of CreateWindowExW. Messages sent before this
        // one find no object and get the default handling.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(that));
        EnableFrameScaling(window);
        // Set before CreateWindowExW returns, so messages handled during creation and AfterCreate
        // can already use the handle.
        that->windowHandle = window;
    } else if (auto *that = reinterpret_cast<Win32Window *>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return that->HandleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    switch (message) {
    case WM_DESTROY:
        // Cleared at once, so a later DestroyNative does not destroy a window that is already
        // gone.
        windowHandle = nullptr;
        BeforeDestroy();
        if (liveCount == 0)
            UnregisterWindowClass();
        if (quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        // Taking the system's suggested rectangle fits the window to the new DPI; a changed size
        // then comes back as WM_SIZE, which refits the child.
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        // Sizes also arrive during creation, before there is a child to fit.
        if (childContent)
            FillClientArea(window, childContent);
        return 0;
    case WM_ACTIVATE:
        // Activation gives the focus to the top-level window; passing it on lets the child receive
        // the keys.
        if (childContent)
            SetFocus(childContent);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

void ApplyTitleBarTheme(HWND window) {
    DWORD lightApps = 1;
    DWORD size = sizeof lightApps;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightApps, &size) != ERROR_SUCCESS)
        return;
    // The setting is 1 for light apps and 0 for dark ones, so it is inverted for the attribute.
    const BOOL dark = lightApps == 0;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &dark, sizeof dark);
}
