// The stand-in for the user-interface engine in the host program under test: its view is a plain child
// window that draws one frame on a timer. The environment variable ZELVAN_STANDIN_ENGINE_FAILS set to
// "engine" or "view" makes starting the engine or making its view fail. What the host hands it and does
// with it is written to standard output, one line each.

#include "command_line.h"
#include "engine.h"

#include <cstdio>
#include <string>
#include <utility>

namespace {

constexpr wchar_t viewClassName[] = L"ZELVAN_STANDIN_ENGINE_VIEW";
constexpr UINT_PTR frameTimer = 1;
constexpr UINT frameDelayMilliseconds = 300;

// Flushes after each line because output to a pipe is buffered, and lines still in the buffer
// would be lost if the process were terminated.
void Report(const std::string &line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool Fails(const std::wstring &part) {
    wchar_t value[16] = {};
    const DWORD length = GetEnvironmentVariableW(L"ZELVAN_STANDIN_ENGINE_FAILS", value, 16);
    // The length is 0 when the variable is unset or empty. For a value that does not fit it is the
    // size needed, above 16, and the buffer is not to be used; up to 15 characters fit beside the
    // terminator.
    return length > 0 && length < 16 && part == value;
}

// ForceRedraw arms a timer, WindowProc paints when it fires, and frameDrawn then tells the engine.
// Nothing is drawn until ForceRedraw is called.
class StandInView : public EngineView {
public:
    StandInView(int width, int height, std::function<void(HWND)> onFrame)
        : frameDrawn(std::move(onFrame)) {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = CreateSolidBrush(RGB(0x56, 0x58, 0xe8));
        windowClass.lpszClassName = viewClassName;
        RegisterClassW(&windowClass);
        // With the message-only window as parent the view stays off the screen, in spite of
        // WS_VISIBLE, until it is given another parent.
        window = CreateWindowExW(0, viewClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                 HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
        // Messages sent during CreateWindowExW arrive before this pointer is stored, which is why
        // WindowProc tests it for null.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~StandInView() override { DestroyWindow(window); }

    HWND NativeWindow() const override { return window; }
    std::optional<LRESULT> HandleTopLevelMessage(HWND, UINT, WPARAM, LPARAM) override { return std::nullopt; }
    // Setting a timer that is already running restarts it, so two calls within 300 ms lead to one
    // frame.
    void ForceRedraw() override { SetTimer(window, frameTimer, frameDelayMilliseconds, nullptr); }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        auto *that = reinterpret_cast<StandInView *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_TIMER && wparam == frameTimer && that) {
            // A Win32 timer repeats until it is killed; this makes it one frame for each request.
            KillTimer(window, frameTimer);
            // RDW_UPDATENOW paints before the call returns, so the background is drawn when
            // frameDrawn runs.
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
            that->frameDrawn(window);
            return 0;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }

    std::function<void(HWND)> frameDrawn;
    HWND window = nullptr;
};

// The views it makes call back through a plain pointer to the engine, so the engine has to outlive
// them.
class StandInEngine : public Engine {
public:
    std::unique_ptr<EngineView> CreateView(int width, int height) override {
        if (Fails(L"view"))
            return nullptr;
        return std::make_unique<StandInView>(width, height, [this](HWND view) { FrameDrawn(view); });
    }
    void RegisterNativePlugins() override { Report("native plug-ins registered"); }
    void ReloadSystemFonts() override { Report("system fonts reloaded"); }
    void SetNextFrameCallback(std::function<void()> callback) override { nextFrame = std::move(callback); }

private:
    void FrameDrawn(HWND view) {
        // Read before the callback runs, since the callback may be what shows the window. The root
        // is asked because the view is only a child in it.
        const bool visible = IsWindowVisible(GetAncestor(view, GA_ROOT));
        Report(visible ? "frame drawn, window visible" : "frame drawn, window hidden");
        // The callback is taken out before it is called, so it runs for one frame only and may
        // itself set the next one.
        if (auto callback = std::exchange(nextFrame, nullptr))
            callback();
    }

    std::function<void()> nextFrame;
};

} // namespace

// Returns null before anything is reported when the engine is set to fail. Otherwise one line
// gives the three paths, separated by spaces, and each entry argument follows on its own line in
// order; an empty argument still yields a line.
std::shared_ptr<Engine> CreateEngine(const EngineProject &project) {
    if (Fails(L"engine"))
        return nullptr;
    Report("project: " + Utf16ToUtf8(project.assetsPath.c_str()) + " " +
           Utf16ToUtf8(project.icuDataPath.c_str()) + " " +
           Utf16ToUtf8(project.applicationLibraryPath.c_str()));
    for (const std::string &argument : project.entryPointArguments)
        Report("entry argument: " + argument);
    return std::make_shared<StandInEngine>();
}
