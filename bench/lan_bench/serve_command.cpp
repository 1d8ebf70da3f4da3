/*
 * Runs a receiving server from the command line and reports its sessions as JSON lines. parse
 * turns the arguments into ServeOptions; the startServing coroutine then loads the identity,
 * starts the server and, unless it is turned off, discovery. Both objects belong to
 * runServeCommand, which keeps them alive while the event loop runs. From then on the server's
 * callbacks drive the work: requests get a fixed answer, peers seen are passed to discovery, and
 * session snapshots go to one SessionPrinter, which remembers what it printed and writes only the
 * differences.
 */
#include "bench/lan_bench/serve_command.h"

#include "bench/lan_bench/bench_support.h"
#include "zelvan_transfer/core/models/own_device.h"
#include "zelvan_transfer/core/protocol/json_value.h"
#include "zelvan_transfer/core/security/tls_identity.h"
#include "zelvan_transfer/engine/discovery/lan_discovery_service.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <cstdio>
#include <memory>
#include <vector>

using namespace transfer;

namespace {

// The switch has no default, so a compiler can warn when a state is added without a name here.
const char *stateName(FileTransferState state) {
    switch (state) {
    case FileTransferState::pending:
        return "pending";
    case FileTransferState::transferring:
        return "transferring";
    case FileTransferState::completed:
        return "completed";
    case FileTransferState::skipped:
        return "skipped";
    case FileTransferState::failed:
        return "failed";
    case FileTransferState::cancelled:
        return "cancelled";
    }
    return "?";
}

// Flushed at once because stdout is buffered in blocks when it is a pipe, and a program reading
// the lines would otherwise get them late.
void printLine(const Json &line) {
    std::printf("%s\n", serializeJson(line).constData());
    std::fflush(stdout);
}

// savedPath and error are left out, not written as null, while the file has none.
Json fileLine(const FileTransferProgress &progress) {
    Json file{{"name", progress.fileName()},
              {"state", stateName(progress.state())},
              {"transferredBytes", progress.transferredBytes()},
              {"totalBytes", progress.totalBytes()}};
    if (progress.savedPath())
        file["savedPath"] = *progress.savedPath();
    if (progress.errorMessage())
        file["error"] = *progress.errorMessage();
    return file;
}

// Prints a session's snapshot with only the files that changed since the last line: the whole session on
// every update would cost more than receiving its files. A line comes when the status changes or a file
// does: its state, or its bytes (which the engine reports a few times a second).
class SessionPrinter {
public:
    void print(const TransferSession &session);

private:
    // What was last printed of one file. The empty state and -1 bytes match no real progress, so a
    // file's first look always counts as a change, even at 0 bytes.
    struct Printed {
        std::optional<FileTransferState> state;
        qint64 bytes = -1;
    };
    // What is remembered of one session. fileIds and printed run in parallel: an index means the
    // same file in both, so they must grow together.
    struct Seen {
        std::optional<TransferStatus> status;
        QStringList fileIds;
        std::vector<Printed> printed;
        qsizetype firstOpen = 0; // every file before it was printed final
        QElapsedTimer clock;     // from the first snapshot
    };
    static Json changedFiles(const TransferSession &session, Seen &seen, bool whole);

    QHash<QString, Seen> m_sessions;
};

void SessionPrinter::print(const TransferSession &session) {
    // The first snapshot of a session creates its entry here; later ones find it by the session's
    // id.
    Seen &seen = m_sessions[session.sessionId()];
    if (!seen.clock.isValid())
        seen.clock.start();
    // Keys keep their order and are only ever added, so the list is taken again only when it grew.
    const bool grew = seen.fileIds.size() != session.progressByFile().size();
    if (grew) {
        seen.fileIds = session.progressByFile().keys();
        // Growing keeps what was printed of the earlier files and gives the new ones an unprinted
        // entry.
        seen.printed.resize(std::size_t(seen.fileIds.size()));
    }
    const Json files = changedFiles(session, seen, grew || isTerminal(session.status()));
    // Speed alone is no reason for a line. seen.status is empty on the first snapshot and so
    // differs from any status, which makes that snapshot print even without files.
    if (files.empty() && seen.status == session.status())
        return;
    seen.status = session.status();
    printLine(Json{{"id", session.sessionId()},
                   {"status", statusName(session.status())},
                   {"speedBytesPerSec", session.speedBytesPerSec()},
                   {"seconds", double(seen.clock.nsecsElapsed()) / 1e9},
                   {"files", files}});
}

Json SessionPrinter::changedFiles(const TransferSession &session, Seen &seen, bool whole) {
    // Files move in about the order they were offered, so the look goes from the first open file up to the
    // first one not yet started; when the list is new or the session over, to the end.
    Json files;
    JsonObjectWriter members(files);
    // Suppose f0 is completed, f1 transferring, and f2 and f3 were already printed as pending.
    // firstOpen is 1, so the look takes in f1, stops at f2 and never reaches f3. With whole set it
    // would go on through f3.
    for (qsizetype index = seen.firstOpen; index < seen.fileIds.size(); ++index) {
        const FileTransferProgress *progress = session.progressByFile().find(seen.fileIds[index]);
        if (!progress)
            continue;
        Printed &printed = seen.printed[std::size_t(index)];
        // Must be read before printed is overwritten below. It makes a pending file stop the look
        // only if it was printed as pending earlier; a file seen for the first time is printed and
        // the look goes on.
        const bool wasPending = printed.state == FileTransferState::pending;
        if (printed.state != progress->state() || printed.bytes != progress->transferredBytes()) {
            printed = {progress->state(), progress->transferredBytes()};
            members.member(seen.fileIds[index].toStdString()) = fileLine(*progress);
        }
        if (wasPending && progress->state() == FileTransferState::pending && !whole)
            break;
    }
    // Moves past the unbroken run of files printed as final, which later calls then skip. A file
    // never printed has no state and holds the mark back; testing for the state first also keeps
    // the dereference valid.
    while (seen.firstOpen < seen.fileIds.size() && seen.printed[std::size_t(seen.firstOpen)].state &&
           isFinal(*seen.printed[std::size_t(seen.firstOpen)].state))
        ++seen.firstOpen;
    return files;
}

// Wraps a decision already made as the task that decideIncoming returns. The parameter is a copy,
// so the coroutine does not depend on the caller's variable.
QCoro::Task<bool> answer(bool accepted) {
    co_return accepted;
}

// parse fills this by position, so the order of the members must match the order of the values
// there.
struct ServeOptions {
    QString dataDir;
    QString saveDir;
    quint16 port = 53317;
    std::optional<QString> pin;
    bool acceptAll = true;
    bool discovery = true;
};

// Gives nothing after it has printed the reason to stderr, so the caller only has to return its
// exit code.
std::optional<ServeOptions> parse(const QStringList &arguments) {
    QCommandLineParser parser;
    const QCommandLineOption data(u"data"_qs, u"data folder (the TLS identity lives in DIR/tls)"_qs,
                                  u"DIR"_qs);
    const QCommandLineOption save(u"save"_qs, u"save folder"_qs, u"DIR"_qs);
    const QCommandLineOption port(u"port"_qs, u"preferred port"_qs, u"N"_qs, u"53317"_qs);
    const QCommandLineOption pin(u"pin"_qs, u"receive PIN"_qs, u"PIN"_qs);
    const QCommandLineOption accept(u"accept"_qs, u"all or none"_qs, u"MODE"_qs, u"all"_qs);
    const QCommandLineOption noDiscovery(u"no-discovery"_qs, u"neither announce nor answer announcements"_qs);
    parser.addOptions({data, save, port, pin, accept, noDiscovery});
    if (!parser.parse(QStringList{u"serve"_qs} + arguments) || !parser.isSet(data) || !parser.isSet(save)) {
        std::fprintf(
            stderr, "usage: lan_bench serve --data DIR --save DIR [--port N] [--pin PIN] [--accept all|none] "
                    "[--no-discovery]\n");
        return std::nullopt;
    }
    const QString mode = parser.value(accept);
    bool portOk = false;
    // portOk is set while these values are worked out, which is why the port is checked after the
    // options are built.
    ServeOptions options{parser.value(data),
                         parser.value(save),
                         quint16(parser.value(port).toUInt(&portOk)),
                         parser.isSet(pin) ? std::optional(parser.value(pin)) : std::nullopt,
                         mode == u"all"_qs,
                         !parser.isSet(noDiscovery)};
    if (!portOk || (mode != u"all"_qs && mode != u"none"_qs)) {
        std::fprintf(stderr, "serve: --port takes a number and --accept takes all or none\n");
        return std::nullopt;
    }
    return options;
}

// options is a copy because the coroutine may still be running after its caller has moved on.
// server and discovery refer to variables of the caller, which must outlive both the coroutine and
// the server's callbacks.
QCoro::Task<> startServing(ServeOptions options, std::unique_ptr<LanTransferServer> &server,
                           std::unique_ptr<LanDiscoveryService> &discovery) {
    // Awaited by name: GCC 12 may destroy a temporary of a co_await expression twice.
    auto loading = TlsIdentity::loadOrGenerate(QDir(options.dataDir).filePath(u"tls"_qs));
    const TlsIdentity identity = co_await loading;
    const PeerDevice self =
        describeOwnDevice(identity.fingerprint(), u"lan_bench"_qs, QString(), options.port);
    server = std::make_unique<LanTransferServer>(LanTransferServer::Options{
        .decideIncoming = [accept = options.acceptAll](const PeerDevice &, const auto &,
                                                       const auto &) { return answer(accept); },
        .identity = identity,
        .onPeerSeen =
            [&discovery](const PeerDevice &device) {
                // The server exists before discovery does, so the pointer is looked at on each
                // call. It is null until discovery is made below, and stays so with
                // --no-discovery.
                if (discovery)
                    discovery->registerPeerFromHttp(device);
            },
        .onSession = [printer = std::make_shared<SessionPrinter>()](
                         const TransferSession &snapshot) { printer->print(snapshot); },
        .pin = options.pin,
        .port = options.port,
        .saveDir = options.saveDir,
        .self = self});
    // Has to come before port() is printed: the configured port is only a preference, and the line
    // must name the one in use.
    server->start();
    printLine(Json{{"port", server->port()}, {"fingerprint", identity.fingerprint()}});
    if (!options.discovery)
        co_return;
    // Announced on the configured port, as the application does, with the port the server got.
    discovery = std::make_unique<LanDiscoveryService>(options.port);
    // Trouble with discovery is reported but does not end the command; a sender that knows the
    // address can still reach the server.
    try {
        discovery->start(self.copyWith({.port = server->port()}));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "serve: discovery: %s\n", error.what());
    }
}

} // namespace

int runServeCommand(const QStringList &arguments) {
    const auto options = parse(arguments);
    if (!options)
        return 2;
    // Declared before the server so that it is destroyed after it: the server's onPeerSeen
    // callback refers to this pointer.
    std::unique_ptr<LanDiscoveryService> discovery;
    std::unique_ptr<LanTransferServer> server;
    bool failed = false;
    // Starting may fail before exec() is entered or while it runs. The flag covers the first case
    // and exit(1) the second, so the command returns 1 either way.
    auto started = startServing(*options, server, discovery)
                       .then([] {},
                             [&failed](const std::exception &error) {
                                 std::fprintf(stderr, "serve: %s\n", error.what());
                                 failed = true;
                                 QCoreApplication::exit(1);
                             });
    // A failure before the loop runs would be lost on it.
    return failed ? 1 : QCoreApplication::exec();
}
