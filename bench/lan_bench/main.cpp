// lan_bench: the engine's benchmark and test harness (not shipped). One command a run:
//   lan_bench serve --data DIR --save DIR [--port N] [--pin PIN] [--accept all|none] [--no-discovery]
//   lan_bench send --to HOST:PORT --fingerprint FP [--pin PIN] [--data DIR] PATH...
//   lan_bench send --to http://HOST:PORT [--pin PIN] [--data DIR] PATH...   (a plain-HTTP receiver)
//   lan_bench loop [--size BYTES] [--files N] [--targets K]
//   lan_bench webdrop --save DIR --mode send|receive [--pin PIN] [--port N] [--alias NAME] [PATH...]
//   lan_bench header-flood --port N [--tls] [--bytes N] [--piece N] [--path PATH]
// Every command stops cleanly on SIGINT or SIGTERM.

#include "bench/lan_bench/bench_support.h"
#include "bench/lan_bench/header_flood_command.h"
#include "bench/lan_bench/sending_commands.h"
#include "bench/lan_bench/serve_command.h"
#include "bench/lan_bench/web_drop_command.h"
#include "zelvan_platform/stop_signals.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

using Command = int (*)(const QStringList &arguments);

struct NamedCommand {
    const char *name;
    Command run;
};

const NamedCommand commands[] = {
    {"serve", runServeCommand},
    {"send", runSendCommand},
    {"loop", runLoopCommand},
    {"webdrop", runWebDropCommand},
    {"header-flood", runHeaderFloodCommand},
};

} // namespace

int main(int argc, char **argv) {
    keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    zelvan_platform::onStopSignals(&app, [] { QCoreApplication::quit(); });
    QStringList arguments = app.arguments().mid(1);
    const QString name = arguments.isEmpty() ? QString() : arguments.takeFirst();
    for (const NamedCommand &command : commands) {
        if (name == QLatin1String(command.name))
            return command.run(arguments);
    }
    std::fprintf(stderr, "usage: lan_bench COMMAND [OPTIONS]; commands:");
    for (const NamedCommand &command : commands)
        std::fprintf(stderr, " %s", command.name);
    std::fprintf(stderr, "\n");
    return 2;
}
