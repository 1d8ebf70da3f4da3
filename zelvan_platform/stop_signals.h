#pragma once

#include <functional>

class QObject;

namespace zelvan_platform {

// Runs `onStop` on the event loop, for as long as `context` lives, each time SIGINT or SIGTERM arrives
// (Ctrl+C in a terminal, `kill`, the end of the session). The handler itself only writes to a socket that
// the loop watches. Windows ends a program other ways; there this does nothing.
void onStopSignals(QObject *context, std::function<void()> onStop);

} // namespace zelvan_platform
