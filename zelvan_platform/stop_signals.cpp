/*
 * Carries a stop signal out of the handler and into the event loop through one socket pair that
 * all calls share.
 */
#include "zelvan_platform/stop_signals.h"

#include <QObject>

#ifndef Q_OS_WIN
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zelvan_platform {

#ifdef Q_OS_WIN

void onStopSignals(QObject *, std::function<void()>) {}

#else

namespace {

// What the handler writes to and the loop reads from; made once, on the first call.
int g_wakeUp[2] = {-1, -1};

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_wakeUp[1], &byte, 1);
}

} // namespace

void onStopSignals(QObject *context, std::function<void()> onStop) {
    // A later call finds the descriptor set and reuses the pair; if making it fails, no handler is
    // installed and the signals keep their earlier effect.
    if (g_wakeUp[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, g_wakeUp) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_wakeUp[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [onStop = std::move(onStop)] {
        char byte = 0;
        // The byte has to be taken out, or the notifier would fire again at once.
        [[maybe_unused]] const auto read = ::read(g_wakeUp[0], &byte, 1);
        onStop();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGINT, SIGTERM})
        sigaction(signal, &action, nullptr);
}

#endif

} // namespace zelvan_platform
