// Checks the host program, run with the stand-in engine: its command-line conversion, its resources, its
// window at the prefix's DPI, and its exit codes.
// Usage: test_host_program <host program> <x> <y> <width> <height>, the rectangle the window must be created
// with at the DPI the prefix is set to.

#include "check.h"
#include "child_process.h"
#include "command_line.h"
#include "win32_window.h"

#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr wchar_t windowClassName[] = L"ENGINE_RUNNER_WIN32_WINDOW";
constexpr wchar_t themeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void SetAppsUseLightTheme(DWORD value) {
    RegSetKeyValueW(HKEY_CURRENT_USER, themeKey, L"AppsUseLightTheme", REG_DWORD, &value, sizeof value);
}

void ForgetAppsUseLightTheme() {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, themeKey, L"AppsUseLightTheme");
}

// The title-bar theme the host gave the window, as the stand-in window manager library keeps it: 2 dark,
// 1 light, 0 never set.
long long DarkModeProperty(HWND window) {
    return reinterpret_cast<INT_PTR>(GetPropW(window, L"ImmersiveDarkMode"));
}

struct WindowSearch {
    DWORD processId;
    HWND found;
};

// The host's top-level window in the process, shown or not.
HWND HostWindow(DWORD processId) {
    WindowSearch search{processId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto *wanted = reinterpret_cast<WindowSearch *>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            wchar_t className[64] = {};
            GetClassNameW(window, className, 64);
            if (owner != wanted->processId || std::wstring(className) != windowClassName)
                return TRUE;
            wanted->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WaitForVisibleWindow(const ChildProcess &host) {
    for (int attempt = 0; attempt < 2000; ++attempt) {
        const HWND window = HostWindow(host.Id());
        if (window && IsWindowVisible(window))
            return window;
        Sleep(10);
    }
    return nullptr;
}

// The child's rectangle in the client coordinates of its parent.
RECT ChildRectangle(HWND parent, HWND child) {
    RECT frame;
    GetWindowRect(child, &frame);
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT *>(&frame), 2);
    return frame;
}

bool FillsClientArea(HWND window) {
    const HWND child = GetWindow(window, GW_CHILD);
    RECT client;
    GetClientRect(window, &client);
    const RECT content = ChildRectangle(window, child);
    return child && EqualRect(&client, &content);
}

std::vector<std::string> Lines(const std::string &text, const std::string &prefix) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(line.substr(prefix.size()));
    }
    return lines;
}

std::string Joined(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += "[" + line + "]";
    return text;
}

void ChecksConversions() {
    struct Case {
        const wchar_t *text;
        std::string expected;
    };
    const std::wstring longText(40000, L'x');
    // A surrogate pair cut in half by the length limit leaves an unpaired surrogate.
    const std::wstring pairAcrossLimit = std::wstring(32766, L'x') + L"\U0001F600";
    const Case cases[] = {
        {nullptr, ""},
        {L"", ""},
        {L"b c", "b c"},
        {L"\u4e2d\u6587 \u2713", "\xe4\xb8\xad\xe6\x96\x87 \xe2\x9c\x93"},
        {L"\U0001F600", "\xf0\x9f\x98\x80"},
        {L"a\xd800"
         L"b",
         ""},
        {L"\xdc00", ""},
        {L"before\0after", "before"},
        {longText.c_str(), std::string(32767, 'x')},
        {pairAcrossLimit.c_str(), ""},
    };
    for (const Case &each : cases)
        CHECK_EQUAL(Utf16ToUtf8(each.text), each.expected);
}

std::string VersionString(const std::wstring &program, const wchar_t *name) {
    DWORD unused = 0;
    std::vector<char> block(GetFileVersionInfoSizeW(program.c_str(), &unused));
    if (block.empty() || !GetFileVersionInfoW(program.c_str(), 0, DWORD(block.size()), block.data()))
        return {};
    void *value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0)
        return {};
    return Utf16ToUtf8(static_cast<const wchar_t *>(value));
}

std::string Resource(HMODULE module, const wchar_t *type, const wchar_t *name) {
    const HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    const HGLOBAL loaded = LoadResource(module, found);
    return std::string(static_cast<const char *>(LockResource(loaded)), SizeofResource(module, found));
}

void ChecksResources(const std::wstring &program) {
    for (const wchar_t *name : {L"FileVersion", L"ProductVersion"})
        CHECK_EQUAL(VersionString(program, name), std::string("0.2.1+4"));
    for (const wchar_t *name : {L"ProductName", L"FileDescription"})
        CHECK_EQUAL(VersionString(program, name), std::string("ZelVan Ondrix"));
    CHECK_EQUAL(VersionString(program, L"InternalName"), std::string("zelvan_ondrix"));

    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(module != nullptr);
    // An icon group begins with reserved, type and count, two bytes each.
    const std::string icons = Resource(module, MAKEINTRESOURCEW(14), MAKEINTRESOURCEW(101));
    CHECK(icons.size() >= 6);
    if (icons.size() >= 6)
        CHECK_EQUAL(static_cast<long long>(static_cast<unsigned char>(icons[4])), 7LL);
    const std::string manifest = Resource(module, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
    for (const char *needed :
         {"level=\"asInvoker\"", ">PerMonitorV2<", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        report(manifest.find(needed) != std::string::npos, __FILE__, __LINE__,
               std::string("the manifest holds ") + needed);
    FreeLibrary(module);
}

// One run of the program: its arguments reach the engine, the window appears only after the first frame,
// where and as large as the DPI says, with the child filling it through a resize, the title bar following
// the theme, font changes reaching the engine, and exit code 0 when the window is destroyed.
struct Placement {
    int x;
    int y;
    int width;
    int height;
};

void ChecksNormalRun(const std::wstring &program, const Placement &expected) {
    SetAppsUseLightTheme(0);
    // The unpaired surrogate reaches the engine as an empty argument in its place.
    ChildProcess host(program, L"a \"b c\" \xd800 \u4e2d\u6587");
    CHECK(host.Started());
    const HWND window = WaitForVisibleWindow(host);
    CHECK(window != nullptr);
    if (window) {
        RECT frame;
        GetWindowRect(window, &frame);
        CHECK_EQUAL(static_cast<long long>(frame.left), static_cast<long long>(expected.x));
        CHECK_EQUAL(static_cast<long long>(frame.top), static_cast<long long>(expected.y));
        CHECK_EQUAL(static_cast<long long>(frame.right - frame.left), static_cast<long long>(expected.width));
        CHECK_EQUAL(static_cast<long long>(frame.bottom - frame.top),
                    static_cast<long long>(expected.height));
        wchar_t title[64] = {};
        GetWindowTextW(window, title, 64);
        CHECK(std::wstring(title) == L"ZelvanOndrix");
        CHECK(FillsClientArea(window));

        SetWindowPos(window, nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CHECK(FillsClientArea(window));

        CHECK_EQUAL(DarkModeProperty(window), 2LL);
        SetAppsUseLightTheme(1);
        CHECK_EQUAL(DarkModeProperty(window), 2LL);
        SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        CHECK_EQUAL(DarkModeProperty(window), 1LL);
        // A setting that cannot be read leaves the title bar as it is.
        ForgetAppsUseLightTheme();
        SendMessageW(window, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        CHECK_EQUAL(DarkModeProperty(window), 1LL);

        SendMessageW(window, WM_FONTCHANGE, 0, 0);
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    CHECK_EQUAL(static_cast<long long>(host.Wait(20000)), 0LL);
    CHECK_EQUAL(Joined(Lines(host.Output(), "entry argument: ")),
                std::string("[a][b c][][\xe4\xb8\xad\xe6\x96\x87]"));
    CHECK_EQUAL(Joined(Lines(host.Output(), "project: ")),
                std::string("[data\\engine_assets data\\icudtl.dat data\\app.so]"));
    CHECK_EQUAL(Joined(Lines(host.Output(), "frame drawn, ")), std::string("[window hidden]"));
    CHECK_EQUAL(Joined(Lines(host.Output(), "native plug-ins ")), std::string("[registered]"));
    CHECK_EQUAL(Joined(Lines(host.Output(), "system fonts ")), std::string("[reloaded]"));
    CHECK_EQUAL(host.Errors(), std::string());
}

// Moved to a monitor of another DPI, the window takes the rectangle the system suggests.
void ChecksDpiChange() {
    Win32Window opened;
    CHECK(opened.Open(L"DPI change", {10, 10}, {300, 200}));
    const HWND window = FindWindowW(windowClassName, L"DPI change");
    CHECK(window != nullptr);
    CHECK(GetClassLongPtrW(window, GCLP_HICON) != 0);
    RECT suggested{40, 50, 40 + 600, 50 + 400};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(192, 192), reinterpret_cast<LPARAM>(&suggested));
    RECT frame{};
    GetWindowRect(window, &frame);
    CHECK(EqualRect(&frame, &suggested));
}

// An engine that cannot start, or cannot make its view, ends the program with 1 and never shows a window.
void ChecksFailingEngine(const std::wstring &program) {
    struct Case {
        const wchar_t *failingPart;
        std::string errors;
    };
    for (const Case &each : {Case{L"engine", ""}, Case{L"view", "Failed to create view controller.\n"}}) {
        SetEnvironmentVariableW(L"ZELVAN_STANDIN_ENGINE_FAILS", each.failingPart);
        ChildProcess host(program, L"");
        SetEnvironmentVariableW(L"ZELVAN_STANDIN_ENGINE_FAILS", nullptr);
        bool shown = false;
        while (!shown && host.Running()) {
            const HWND window = HostWindow(host.Id());
            shown = window && IsWindowVisible(window);
            Sleep(1);
        }
        CHECK(!shown);
        CHECK_EQUAL(static_cast<long long>(host.Wait(20000)), 1LL);
        std::string errors = host.Errors();
        for (size_t at; (at = errors.find('\r')) != std::string::npos;)
            errors.erase(at, 1);
        CHECK_EQUAL(errors, each.errors);
    }
}

} // namespace

int wmain(int argc, wchar_t **argv) {
    if (argc != 6) {
        std::fputs("usage: test_host_program <host program> <x> <y> <width> <height>\n", stderr);
        return 2;
    }
    // Window rectangles in physical pixels, as the host itself sees them.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const std::wstring program = argv[1];
    const Placement expected{_wtoi(argv[2]), _wtoi(argv[3]), _wtoi(argv[4]), _wtoi(argv[5])};

    ChecksConversions();
    ChecksDpiChange();
    ChecksResources(program);
    ChecksNormalRun(program, expected);
    ChecksFailingEngine(program);
    return checkSummary("test_host_program");
}
