#include "command_line.h"
#include "debug_console.h"
#include "engine_window.h"

#include <cstdlib>
#include <memory>
#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int) {
    // Started from a command prompt, the program writes to it; under a debugger without one, to a console of
    // its own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        CreateDebugConsole();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project(L"data");
    project.entryPointArguments = CommandLineArgumentsUtf8();

    auto window = std::make_unique<EngineWindow>(project);
    if (!window->Open(L"ZelvanOndrix", {10, 10}, {1280, 720})) {
        window.reset();
        return EXIT_FAILURE;
    }
    window->SetQuitOnDestroy(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return EXIT_SUCCESS;
}
