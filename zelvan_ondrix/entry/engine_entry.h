#pragma once

class QQmlEngine;
class QQuickWindow;

// What the program hands the application library: the window to fill, the engine to build the screens with,
// and where to say that the root view is in place (error none) or could not be made (error says why). The
// library reports exactly once.
struct ZelvanEngineHost {
    QQuickWindow *window;
    QQmlEngine *engine;
    void (*ready)(void *context, const char *error);
    void *context;
};

// The application library's entry function, which the program looks up by this name.
inline constexpr char zelvanEntryName[] = "zelvan_ondrix_main";
using ZelvanEntryFunction = void (*)(const ZelvanEngineHost *host);
