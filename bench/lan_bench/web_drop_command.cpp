/*
 * Runs a Web Drop server from the command line and measures how well the event loop keeps up
 * meanwhile. The arguments and files are checked before the server is built, so a mistake ends the
 * command with code 2 and nothing started. Once the server is up its URL is printed, a
 * LoopStallProbe begins to tick and the loop runs until it is quit. The server is then stopped and
 * the probe's longest stall printed as a second JSON line.
 */
#include "bench/lan_bench/web_drop_command.h"

#include "zelvan_transfer/engine/web_drop/web_drop_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QTimer>
#include <cstdio>
#include <nlohmann/json.hpp>

using transfer::TransferFileMeta;
using transfer::WebDropMode;
using transfer::WebDropServer;

namespace {

// Returns the exit code for bad arguments, so a caller can report and leave in one statement. The
// text goes to stderr, which leaves stdout to the JSON lines.
int usage(const QString &problem) {
    std::fprintf(stderr, "lan_bench webdrop: %s\n", qPrintable(problem));
    return 2;
}

// Ticks every millisecond and keeps the longest time the event loop let pass between two ticks beyond that:
// how long the loop was kept from anything else, a browser's other requests or the application's window.
class LoopStallProbe {
public:
    LoopStallProbe() {
        // A coarser timer may fire late by itself, and that delay would be counted as a stall.
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // A tick that comes 41 ms after the last one counts as a stall of 40 ms. The maximum
            // starts at 0, so a tick that comes early changes nothing.
            m_longestMs = std::max(m_longestMs, double(m_sinceTick.nsecsElapsed()) / 1e6 - tickMs);
            m_sinceTick.start();
        });
        m_sinceTick.start();
        m_timer.start(tickMs);
    }
    double longestMs() const { return m_longestMs; }

private:
    static constexpr int tickMs = 1;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    double m_longestMs = 0;
};

} // namespace

int runWebDropCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.addOptions({{u"save"_qs, u"Folder for uploads and texts."_qs, u"DIR"_qs},
                       {u"mode"_qs, u"send (offer PATH...) or receive."_qs, u"MODE"_qs},
                       {u"pin"_qs, u"PIN the page must give."_qs, u"PIN"_qs},
                       {u"port"_qs, u"Preferred port (53318; 0 for any free one)."_qs, u"N"_qs},
                       {u"alias"_qs, u"Device name shown on the page."_qs, u"NAME"_qs}});
    parser.addPositionalArgument(u"PATH"_qs, u"Files offered in send mode."_qs, u"[PATH...]"_qs);
    if (!parser.parse(QStringList{u"webdrop"_qs} + arguments))
        return usage(parser.errorText());
    const QString mode = parser.value(u"mode"_qs);
    if (!parser.isSet(u"save"_qs) || (mode != u"send" && mode != u"receive"))
        return usage(u"needs --save DIR and --mode send|receive"_qs);
    // Starts as true because toUInt, which sets it, is not called when --port is absent.
    bool portOk = true;
    const uint port =
        parser.isSet(u"port"_qs) ? parser.value(u"port"_qs).toUInt(&portOk) : WebDropServer::defaultPort;
    // Checked while the value is still a uint: the cast to quint16 below would turn 70000 into
    // 4464 without a word.
    if (!portOk || port > 65535)
        return usage(u"--port must be a number from 0 to 65535"_qs);

    QList<TransferFileMeta> files;
    for (const QString &path : parser.positionalArguments()) {
        const QFileInfo file(path);
        // Folders are refused as well as missing paths, and one bad path stops the whole command.
        if (!file.isFile())
            return usage(path + u" is not a file"_qs);
        // Ids count up from file_0. The type is taken from the name's extension alone, so no file
        // is opened for it.
        files.append(TransferFileMeta(
            {.id = u"file_%1"_qs.arg(files.size()),
             .fileName = file.fileName(),
             .size = file.size(),
             .fileType =
                 QMimeDatabase().mimeTypeForFile(file.fileName(), QMimeDatabase::MatchExtension).name(),
             .localPath = file.absoluteFilePath()}));
    }

    WebDropServer server(
        {.alias = parser.isSet(u"alias"_qs) ? parser.value(u"alias"_qs) : u"lan_bench"_qs,
         .files = files,
         .mode = mode == u"send" ? WebDropMode::sendToBrowser : WebDropMode::receiveFromBrowser,
         .pin = parser.isSet(u"pin"_qs) ? std::optional(parser.value(u"pin"_qs)) : std::nullopt,
         .saveDir = parser.value(u"save"_qs),
         .preferredPort = quint16(port)});
    try {
        server.start();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "lan_bench webdrop: %s\n", error.what());
        return 1;
    }
    // Asked for after start(), when the port is settled; with --port 0 it is not known before. The
    // flush lets a waiting program read the URL while exec() below blocks.
    const nlohmann::ordered_json line{{"url", server.urlFor(u"127.0.0.1"_qs).toString().toStdString()}};
    std::printf("%s\n", line.dump().c_str());
    std::fflush(stdout);
    // Made after the server has started, so the time spent starting is not taken for a stall.
    const LoopStallProbe probe;
    const int code = QCoreApplication::exec();
    server.stop();
    std::printf("%s\n", nlohmann::ordered_json{{"longestLoopStallMs", probe.longestMs()}}.dump().c_str());
    return code;
}
