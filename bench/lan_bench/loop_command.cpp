/*
 * Measures a complete send over loopback within one process: writes source files, sends them to
 * each receiver through the engine's client and server, compares the received bytes and prints one
 * JSON line. The receivers run on a second thread while the sender keeps the main one. Batch
 * snapshots arrive in onUpdate, where CompletionCounter turns them into one completion time per
 * file, and the rates of the first and last quarter are worked out from those times once the send
 * has ended.
 */
#include "bench/lan_bench/bench_support.h"
#include "bench/lan_bench/sending_commands.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_server.h"
#include "zelvan_transfer/engine/transfer/multi_target_send.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace transfer;

namespace {

constexpr qint64 kChunk = 1024 * 1024;

// The receivers, on a thread and event loop of their own as if they ran on another machine. They share
// that one loop, as the engine's receiving side expects; the sender keeps the main thread.
class ReceiversOnThread {
public:
    // The context object does no work itself; living on the thread, it makes calls invoked on it
    // run there. A call posted before the loop is up waits in the queue.
    ReceiversOnThread() {
        m_thread.start();
        m_context.moveToThread(&m_thread);
    }

    // The servers are deleted on the thread they were made on, as their sockets and timers belong
    // to it. The blocking call finishes that before the loop is told to quit, and the wait is
    // needed because a QThread must not be destroyed while it runs.
    ~ReceiversOnThread() {
        QMetaObject::invokeMethod(
            &m_context, [this] { qDeleteAll(m_servers); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Starts one more receiver that accepts everything into saveDir; gives the device to send to.
    PeerDevice add(const TlsIdentity &identity, const QString &saveDir) {
        LanTransferServer::Options options{
            .decideIncoming = [](const PeerDevice &, const OrderedMap<TransferFileMeta> &,
                                 const std::optional<QString> &) -> QCoro::Task<bool> { co_return true; },
            .identity = identity,
            .onPeerSeen = {},
            .onSession = {},
            .pin = std::nullopt,
            .port = 0,
            .saveDir = saveDir,
            .self = benchDevice(identity, u"lan_bench receiver"_qs)};
        quint16 port = 0;
        // Blocks until the server is up, so the captured references stay valid and the port is
        // filled in on return. Call it from another thread than the receivers': blocking on their
        // own thread would deadlock.
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                m_servers.append(new LanTransferServer(options));
                m_servers.constLast()->start();
                // Port 0 in the options lets the system pick a free one, so several receivers can
                // run side by side and the number is known only after the start.
                port = m_servers.constLast()->port();
            },
            Qt::BlockingQueuedConnection);
        return benchDevice(identity, u"receiver "_qs + QString::number(port), port);
    }

private:
    QThread m_thread;
    QObject m_context;
    QList<LanTransferServer *> m_servers;
};

// Fills a file with bytes that differ from file to file, quickly.
void writePattern(const QString &path, qint64 size, quint64 seed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    QByteArray chunk(kChunk, Qt::Uninitialized);
    // The + 1 keeps file 0 from starting at zero, a state the shifts below could never leave: the
    // whole file would be zeros.
    quint64 state = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (qint64 written = 0; written < size;) {
        const qint64 count = std::min(kChunk, size - written);
        auto *words = reinterpret_cast<quint64 *>(chunk.data());
        // Rounds up to whole words, so a last part of 10 bytes fills two words, of which the write
        // below takes only 10 bytes. This stays inside the buffer because kChunk is a multiple of
        // 8.
        for (qsizetype i = 0; i < (count + 7) / qsizetype(sizeof(quint64)); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        if (file.write(chunk.constData(), count) != count)
            throw std::runtime_error("cannot write " + path.toStdString());
        written += count;
    }
    // On disk before the clock starts, so the sent files' write-back does not compete with the receivers.
    if (!file.flush() || fdatasync(file.handle()) != 0)
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A file that cannot be opened, such as one that never arrived, counts as different and raises no
// error. Comparing sizes first settles a short file without reading it.
bool sameContent(const QString &a, const QString &b) {
    QFile left(a);
    QFile right(b);
    if (!left.open(QIODevice::ReadOnly) || !right.open(QIODevice::ReadOnly) || left.size() != right.size())
        return false;
    while (!left.atEnd())
        if (left.read(kChunk) != right.read(kChunk))
            return false;
    return true;
}

// Completed files across every target, counted from the batch snapshots. Files complete in the order
// they are sent, so each target's count only moves on from where it was: no snapshot is read whole.
class CompletionCounter {
public:
    explicit CompletionCounter(QStringList order)
        : m_order(std::move(order)) {}

    // A target seen for the first time starts at 0. The walk stops at the first file that is not
    // completed: with a and c done but not b, the count is 1, and it jumps to 3 once b completes.
    // Each file is passed once per target over the whole run, however many snapshots come in.
    int count(const MultiTargetSendBatch &batch) {
        int total = 0;
        for (const auto &[key, session] : batch.sessionsByTarget()) {
            qsizetype &done = m_done[key];
            while (done < m_order.size()) {
                const FileTransferProgress *progress = session.progressByFile().find(m_order.at(done));
                if (!progress || progress->state() != FileTransferState::completed)
                    break;
                ++done;
            }
            total += int(done);
        }
        return total;
    }

private:
    QStringList m_order;
    QHash<QString, qsizetype> m_done;
};

// A span of zero or less gives 0 and not a division by zero. The first quarter's rate comes out as
// 0 this way when not all completions were timed.
double rate(double count, qint64 nanoseconds) {
    return nanoseconds > 0 ? count / (double(nanoseconds) / 1e9) : 0.0;
}

} // namespace

int runLoopCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.addOption({u"size"_qs, u"Bytes per file"_qs, u"BYTES"_qs, QString::number(1LL << 30)});
    parser.addOption({u"files"_qs, u"Number of files"_qs, u"N"_qs, u"1"_qs});
    parser.addOption({u"targets"_qs, u"Number of receivers"_qs, u"K"_qs, u"1"_qs});
    const bool parsed = parser.parse(QStringList{u"loop"_qs} + arguments);
    const qint64 size = parser.value(u"size"_qs).toLongLong();
    const int fileCount = parser.value(u"files"_qs).toInt();
    const int targetCount = parser.value(u"targets"_qs).toInt();
    // toInt gives 0 for text that is not a number, so such a file or target count is refused here
    // too. A size of 0 is allowed and sends empty files.
    if (!parsed || size < 0 || fileCount < 1 || targetCount < 1) {
        std::fprintf(stderr, "usage: lan_bench loop [--size BYTES] [--files N] [--targets K]\n");
        return 2;
    }

    // Made in the current folder and not in the system's temporary one, so the folder the bench is
    // started from decides which disk is measured.
    QTemporaryDir work(QDir::current().filePath(u"lan_bench_loop-XXXXXX"_qs));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a work folder here\n");
        return 1;
    }
    QDir(work.path()).mkpath(u"source"_qs);
    OrderedMap<TransferFileMeta> files;
    for (int i = 0; i < fileCount; ++i) {
        // The name also serves as the map key and the file id, and CompletionCounter looks
        // progress up by it.
        const QString name = u"file-%1.bin"_qs.arg(i, 6, 10, QChar(u'0'));
        const QString path = work.filePath(u"source/"_qs + name);
        writePattern(path, size, quint64(i));
        files.insert(name, TransferFileMeta({.id = name, .fileName = name, .size = size, .localPath = path}));
    }
    // Declared after the work folder, so the servers are gone before the folder they save into is
    // removed.
    ReceiversOnThread receivers;
    QList<PeerDevice> targets;
    for (int k = 0; k < targetCount; ++k)
        targets << receivers.add(benchIdentity(), work.filePath(u"received-%1"_qs.arg(k)));

    const TlsIdentity identity = benchIdentity();
    const PeerDevice self = benchDevice(identity, u"lan_bench loop"_qs);
    const LanTransferClient client(clientCertificateOf(identity));
    QList<TransferFileMeta> items;
    for (const auto &[id, item] : files)
        items << item;

    QElapsedTimer clock;
    std::vector<qint64> doneAt;        // nanoseconds at which each file (of any target) completed
    std::optional<qint64> uploadsFrom; // when the first receiver accepted and uploads began
    // Starts the send to one target. It captures the client, the items and self by reference,
    // which holds because runUntilDone below returns only after the whole batch has ended.
    auto sendOne = [&](const PeerDevice &target, std::shared_ptr<CancelToken> token,
                       MultiTargetSendOrchestrator::ProgressCallback onProgress) {
        return client.sendFiles({.cancelToken = std::move(token),
                                 .files = items,
                                 .onUpdate = std::move(onProgress),
                                 .self = self,
                                 .target = target});
    };
    // The keys come in the same map order as the items sent, which the counter relies on to stop
    // at the first unfinished file.
    CompletionCounter counter(files.keys());
    auto onUpdate = [&](const MultiTargetSendBatch &batch) {
        // Read before counting, so the walk through the snapshot does not push the recorded time
        // back.
        const qint64 now = clock.nsecsElapsed();
        if (!uploadsFrom && batch.status() == MultiTargetSendStatus::transferring)
            uploadsFrom = now;
        // One snapshot can show several new completions, and they all get its time: going from 3
        // to 5 adds two equal entries. The list is therefore in ascending order without sorting.
        for (int done = counter.count(batch); qsizetype(doneAt.size()) < done;)
            doneAt.push_back(now);
    };
    // A QCoro task starts running as soon as it is called, so the clock has to start before the
    // send is created.
    clock.start();
    QCoro::Task<MultiTargetSendBatch> sending =
        MultiTargetSendOrchestrator().send(u"loop"_qs, files, onUpdate, sendOne, targets);
    const MultiTargetSendBatch batch = runUntilDone(sending);
    const qint64 elapsed = clock.nsecsElapsed();

    // Starts from the batch's own verdict, so a failed send is not compared at all, and the first
    // difference stops any further reading.
    bool intact = batch.status() == MultiTargetSendStatus::completed;
    for (int k = 0; intact && k < targetCount; ++k)
        for (const auto &[id, item] : files)
            intact = intact && sameContent(*item.localPath(),
                                           work.filePath(u"received-%1/"_qs.arg(k) + item.fileName()));

    const int total = fileCount * targetCount;
    // At least one file, so few files still give a figure: 10 files make a quarter of 2, and 3
    // files a quarter of 1.
    const qsizetype quarter = std::max<qsizetype>(1, total / 4);
    const bool timed = qsizetype(doneAt.size()) >= total;
    // The quarters count from the first upload, so hashing and the prepare-upload exchange do not weigh on
    // the first one.
    const qint64 firstQuarter = timed ? doneAt[quarter - 1] - uploadsFrom.value_or(0) : 0;
    // The last quarter begins when the file just before it completed. With 8 files and a quarter
    // of 2 that is doneAt[5], the sixth completion, which leaves the last two. A single file has
    // none before it and counts from the first upload.
    const qint64 lastQuarterStart =
        timed && total > quarter ? doneAt[total - quarter - 1] : uploadsFrom.value_or(0);
    QString error;
    // Keeps the first target that did not complete; later ones are not reported.
    for (const auto &[key, session] : batch.sessionsByTarget())
        if (error.isEmpty() && session.status() != TransferStatus::completed)
            error = QLatin1String(statusName(session.status())) + u": "_qs +
                    session.errorMessage().value_or(QString());
    if (error.isEmpty() && !intact)
        error = u"received bytes differ from the sent ones"_qs;
    // Bytes and files count once per target, so 1 GiB sent to two receivers is 2 GiB here, and a
    // megabyte is 10^6 bytes. The peak memory covers the sender and all receivers, as they share
    // the process.
    const Json line = {
        {"files", total},
        {"bytes", size * total},
        {"seconds", double(elapsed) / 1e9},
        {"MBps", rate(double(size) * total / 1e6, elapsed)},
        {"filesPerSecond", rate(total, elapsed)},
        {"firstQuarterFilesPerSecond", rate(double(quarter), firstQuarter)},
        {"lastQuarterFilesPerSecond", rate(double(quarter), elapsed - lastQuarterStart)},
        {"peakRssMiB", peakRssMiB()},
        {"status", statusName(intact ? TransferStatus::completed : TransferStatus::failed)},
        {"error", error.isEmpty() ? Json(nullptr) : Json(error)},
    };
    std::printf("%s\n", serializeJson(line).constData());
    std::fflush(stdout);
    return intact ? 0 : 1;
}
