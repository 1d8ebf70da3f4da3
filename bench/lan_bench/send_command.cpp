/*
 * Sends files and folders to one receiver and reports the outcome as a JSON line on stdout. The
 * arguments are checked first, then itemsOf flattens the paths into a list of files, an identity
 * is loaded or made, and the client's sendFiles coroutine is driven to its end by runUntilDone.
 * The exit code is 2 for bad arguments, 0 for a completed send and 1 for anything else.
 */
#include "bench/lan_bench/bench_support.h"
#include "bench/lan_bench/sending_commands.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

#include <QCommandLineParser>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>

using namespace transfer;

namespace {

// The files to send: a file as itself, a folder as every file below it, named with the folder's own name
// in front ("photos/2024/a.jpg"), as a receiver recreates the folder.
QList<TransferFileMeta> itemsOf(const QStringList &paths) {
    QList<TransferFileMeta> items;
    const auto add = [&](const QFileInfo &file, const QString &name) {
        // The id comes from the list's size before the append, so ids run f0, f1, f2 and stay
        // unique across all the paths given.
        items << TransferFileMeta({.id = u"f"_qs + QString::number(items.size()),
                                   .fileName = name,
                                   .size = file.size(),
                                   .localPath = file.absoluteFilePath()});
    };
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (!info.isDir()) {
            add(info, info.fileName());
            continue;
        }
        // The parent of the folder, so that names keep the folder itself: for /data/photos the
        // base is /data, and /data/photos/2024/a.jpg is sent as photos/2024/a.jpg.
        const QDir base = info.absoluteDir();
        // Hidden files are sent too. Folders reached through symbolic links are not entered, and
        // an empty folder adds nothing to the list.
        QDirIterator files(info.absoluteFilePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QFileInfo file(files.next());
            add(file, base.relativeFilePath(file.absoluteFilePath()));
        }
    }
    return items;
}

} // namespace

int runSendCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.addOption({u"to"_qs, u"Receiver address; http://HOST:PORT for one that speaks plain HTTP"_qs,
                      u"[http://]HOST:PORT"_qs});
    parser.addOption({u"fingerprint"_qs, u"Receiver certificate fingerprint (HTTPS only)"_qs, u"FP"_qs});
    parser.addOption({u"pin"_qs, u"Receiver PIN"_qs, u"PIN"_qs});
    parser.addOption({u"data"_qs,
                      u"data folder whose identity is kept (DIR/tls); without it one is made per run"_qs,
                      u"DIR"_qs});
    parser.addPositionalArgument(u"paths"_qs, u"Files and folders to send"_qs);
    // parse() takes the first entry for the program's name and skips it, so the command's name
    // fills that place. Unlike process(), it returns on an error, which leaves the usage text and
    // exit code to this function.
    const bool parsed = parser.parse(QStringList{u"send"_qs} + arguments);
    const QString plainScheme = u"http://"_qs;
    const QString address = parser.value(u"to"_qs);
    const bool https = !address.startsWith(plainScheme);
    const QString to = https ? address : address.mid(plainScheme.size());
    const qsizetype colon = to.lastIndexOf(u':');
    if (!parsed || colon <= 0 || parser.positionalArguments().isEmpty() ||
        (https && !parser.isSet(u"fingerprint"_qs))) {
        std::fprintf(stderr, "usage: lan_bench send --to HOST:PORT --fingerprint FP [--pin PIN] [--data DIR] "
                             "PATH...\n       lan_bench send --to http://HOST:PORT [--pin PIN] [--data DIR] "
                             "PATH...\n");
        return 2;
    }
    const QList<TransferFileMeta> items = itemsOf(parser.positionalArguments());
    // Making a key takes a good part of a second; a sender that has run before keeps its own.
    const TlsIdentity identity = [&parser] {
        if (!parser.isSet(u"data"_qs))
            return benchIdentity();
        auto loading = TlsIdentity::loadOrGenerate(QDir(parser.value(u"data"_qs)).filePath(u"tls"_qs));
        return runUntilDone(loading);
    }();
    // Plain HTTP has no certificate, so a fingerprint given for it has nothing to be checked against.
    const PeerDevice target({.fingerprint = https ? parser.value(u"fingerprint"_qs) : QString(),
                             .alias = u"receiver"_qs,
                             .ip = to.left(colon),
                             .port = to.mid(colon + 1).toInt(),
                             .https = https});

    LanTransferClient client(clientCertificateOf(identity));
    // Started once the files are listed and the identity is ready, so the reported seconds leave
    // that preparation out.
    QElapsedTimer clock;
    clock.start();
    // Stays empty unless --pin was given, which keeps "no PIN" apart from an empty one.
    std::optional<QString> pin;
    if (parser.isSet(u"pin"_qs))
        pin = parser.value(u"pin"_qs);
    QCoro::Task<TransferSession> sending =
        client.sendFiles({.cancelToken = std::make_shared<CancelToken>(),
                          .files = items,
                          .onUpdate = {},
                          .pin = pin,
                          .self = benchDevice(identity, u"lan_bench send"_qs),
                          .target = target});
    Json line;
    // A send that throws still ends in a JSON line, with status "error" and the exception's text,
    // so whoever reads stdout has one shape of result to parse.
    try {
        const TransferSession session = runUntilDone(sending);
        line = {{"status", statusName(session.status())},
                {"bytes", session.transferredBytes()},
                {"seconds", double(clock.nsecsElapsed()) / 1e9},
                {"peakRssMiB", peakRssMiB()},
                {"error", session.errorMessage() ? Json(*session.errorMessage()) : Json(nullptr)}};
    } catch (const std::exception &error) {
        line = {{"status", "error"},
                {"bytes", 0},
                {"seconds", double(clock.nsecsElapsed()) / 1e9},
                {"error", error.what()}};
    }
    std::printf("%s\n", serializeJson(line).constData());
    std::fflush(stdout);
    return line["status"] == "completed" ? 0 : 1;
}
