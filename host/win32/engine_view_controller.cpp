/*
 * Starts the engine and makes its view as a pair: after construction either both pointers are set
 * or both are null. Messages and redraws pass through to the view, and without one they do
 * nothing.
 */
#include "engine_view_controller.h"

#include <cstdio>

EngineProject::EngineProject(const std::wstring &folder)
    : assetsPath(folder + L"\\engine_assets")
    , icuDataPath(folder + L"\\icudtl.dat")
    , applicationLibraryPath(folder + L"\\app.so") {}

EngineViewController::EngineViewController(int width, int height, const EngineProject &project)
    : engine(CreateEngine(project)) {
    if (!engine)
        return;
    view = engine->CreateView(width, height);
    if (!view) {
        // Without a view the engine is dropped too, so GetEngine() also reports the failure.
        engine.reset();
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
    }
}

EngineViewController::~EngineViewController() {
    view.reset();
    engine.reset();
}

std::optional<LRESULT> EngineViewController::HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam,
                                                                   LPARAM lparam) {
    return view ? view->HandleTopLevelMessage(window, message, wparam, lparam) : std::nullopt;
}

void EngineViewController::ForceRedraw() {
    if (view)
        view->ForceRedraw();
}
