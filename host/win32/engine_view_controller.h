#pragma once

#include "engine.h"

// Owns the engine and its view; releasing it shuts both down, the view first.
class EngineViewController {
public:
    // Starts the engine for `project` and makes its view; writes "Failed to create view controller." to
    // standard error when the engine starts but the view cannot be made. Check GetEngine() and GetView().
    EngineViewController(int width, int height, const EngineProject &project);
    EngineViewController(const EngineViewController &) = delete;
    EngineViewController &operator=(const EngineViewController &) = delete;
    ~EngineViewController();

    Engine *GetEngine() const { return engine.get(); }
    EngineView *GetView() const { return view.get(); }

    std::optional<LRESULT> HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void ForceRedraw();

private:
    std::shared_ptr<Engine> engine;
    std::unique_ptr<EngineView> view;
};
