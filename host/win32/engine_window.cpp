/*
 * Ties the engine to the life of the native window: it starts once the window exists and is
 * released when the window goes. In between, messages reach the engine's view first and the base
 * class second.
 */
#include "engine_window.h"

EngineWindow::EngineWindow(const EngineProject &engineProject)
    : project(engineProject) {}

EngineWindow::~EngineWindow() {
    // The base destructor no longer reaches this class's BeforeDestroy, so the engine is released
    // here.
    viewController.reset();
}

bool EngineWindow::AfterCreate() {
    if (!Win32Window::AfterCreate())
        return false;
    const RECT frame = ClientArea();
    viewController =
        std::make_unique<EngineViewController>(frame.right - frame.left, frame.bottom - frame.top, project);
    Engine *const engine = viewController->GetEngine();
    EngineView *const view = viewController->GetView();
    if (!engine || !view)
        return false;
    engine->RegisterNativePlugins();
    AttachContent(view->NativeWindow());
    engine->SetNextFrameCallback([this] { ShowNormal(); });
    // Asks for the frame whose callback shows the window, hence after the callback is set.
    viewController->ForceRedraw();
    return true;
}

void EngineWindow::BeforeDestroy() {
    viewController.reset();
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (viewController) {
        if (const auto result = viewController->HandleTopLevelMessage(window, message, wparam, lparam))
            return *result;
        if (message == WM_FONTCHANGE && viewController->GetEngine())
            viewController->GetEngine()->ReloadSystemFonts();
    }
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}
