#pragma once

// The user-interface engine as the host program sees it. The program links one implementation, which
// provides CreateEngine.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

// What the engine runs: paths relative to the program's folder, handed over as they are.
struct EngineProject {
    // The asset folder, the ICU data file and the application library inside `folder`.
    explicit EngineProject(const std::wstring &folder);

    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring applicationLibraryPath;
    std::string entryPoint;                       // empty: the library's default entry function
    std::vector<std::string> entryPointArguments; // UTF-8
};

// The engine's view: a native child window that it draws into.
class EngineView {
public:
    virtual ~EngineView() = default;

    virtual HWND NativeWindow() const = 0;
    // The engine's answer to a message of the top-level window, or no value when it leaves it to the host.
    virtual std::optional<LRESULT> HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam,
                                                         LPARAM lparam) = 0;
    virtual void ForceRedraw() = 0;
};

class Engine {
public:
    virtual ~Engine() = default;

    // A view of `width` × `height` physical pixels, or none when it cannot be made.
    virtual std::unique_ptr<EngineView> CreateView(int width, int height) = 0;
    // The file-drop and file-dialog plug-ins.
    virtual void RegisterNativePlugins() = 0;
    virtual void ReloadSystemFonts() = 0;
    // `callback` runs once, after the next frame is drawn.
    virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
};

// The engine for `project`, or none when it cannot be started.
std::shared_ptr<Engine> CreateEngine(const EngineProject &project);
