#pragma once

#include "engine_view_controller.h"
#include "win32_window.h"

#include <memory>

// The program's window, filled with the engine's view. It stays hidden until the engine has drawn its
// first frame, and gives the engine the first look at every window message.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const EngineProject &engineProject);
    ~EngineWindow() override;

protected:
    bool AfterCreate() override;
    void BeforeDestroy() override;
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;

private:
    EngineProject project;
    std::unique_ptr<EngineViewController> viewController;
};
