// lan_bench: runs the engine's receiver and sender outside the application to measure them.
#include "bench/lan_bench/bench_support.h"
#include "bench/lan_bench/sending_commands.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

int main(int argc, char **argv) {
    keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    const std::map<std::string, std::function<int(const QStringList &)>> commands = {
        {"send", runSendCommand},
        {"loop", runLoopCommand},
    };
    const auto command = argc > 1 ? commands.find(argv[1]) : commands.end();
    if (command == commands.end()) {
        std::fprintf(stderr, "usage: lan_bench send|loop [options]\n");
        return 2;
    }
    QStringList arguments = app.arguments();
    arguments.removeAt(1); // the options parser reads the command's own options after the program name
    return command->second(arguments);
}
