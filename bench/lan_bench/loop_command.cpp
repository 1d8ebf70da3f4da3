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
#include <vector>

using namespace transfer;

namespace {

constexpr qint64 kChunk = 1024 * 1024;

// A receiver with a thread of its own, as if it ran on another machine: every object of it lives there.
class ReceiverOnThread {
public:
    ReceiverOnThread(const TlsIdentity &identity, const QString &saveDir) {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [&] {
                LanTransferServer::Options options;
                options.decideIncoming = [](const PeerDevice &, const OrderedMap<TransferFileMeta> &,
                                            const std::optional<QString> &) -> QCoro::Task<bool> { co_return true; };
                options.identity = identity;
                options.port = 0;
                options.saveDir = saveDir;
                options.self = benchDevice(identity, u"lan_bench receiver"_qs);
                m_server = new LanTransferServer(options);
                m_server->start();
                m_port = m_server->port();
            },
            Qt::BlockingQueuedConnection);
        m_device = benchDevice(identity, u"receiver "_qs + QString::number(m_port), m_port);
    }

    ~ReceiverOnThread() {
        QMetaObject::invokeMethod(&m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    const PeerDevice &device() const { return *m_device; }

private:
    QThread m_thread;
    QObject m_context;
    LanTransferServer *m_server = nullptr;
    quint16 m_port = 0;
    std::optional<PeerDevice> m_device;
};

// Fills a file with bytes that differ from file to file, quickly.
void writePattern(const QString &path, qint64 size, quint64 seed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    QByteArray chunk(kChunk, Qt::Uninitialized);
    quint64 state = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (qint64 written = 0; written < size;) {
        auto *words = reinterpret_cast<quint64 *>(chunk.data());
        for (qsizetype i = 0; i < chunk.size() / qsizetype(sizeof(quint64)); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        const qint64 count = std::min(kChunk, size - written);
        if (file.write(chunk.constData(), count) != count)
            throw std::runtime_error("cannot write " + path.toStdString());
        written += count;
    }
}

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

// Completed files across every target, counted from the batch snapshots.
int completedFiles(const MultiTargetSendBatch &batch) {
    int count = 0;
    for (const auto &[key, session] : batch.sessionsByTarget())
        for (const auto &[id, progress] : session.progressByFile())
            count += progress.state() == FileTransferState::completed ? 1 : 0;
    return count;
}

double rate(double count, qint64 nanoseconds) {
    return nanoseconds > 0 ? count / (double(nanoseconds) / 1e9) : 0.0;
}

} // namespace

int runLoopCommand(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.addOption({u"size"_qs, u"Bytes per file"_qs, u"BYTES"_qs, QString::number(1LL << 30)});
    parser.addOption({u"files"_qs, u"Number of files"_qs, u"N"_qs, u"1"_qs});
    parser.addOption({u"targets"_qs, u"Number of receivers"_qs, u"K"_qs, u"1"_qs});
    parser.process(arguments);
    const qint64 size = parser.value(u"size"_qs).toLongLong();
    const int fileCount = parser.value(u"files"_qs).toInt();
    const int targetCount = parser.value(u"targets"_qs).toInt();
    if (size < 0 || fileCount < 1 || targetCount < 1) {
        std::fprintf(stderr, "usage: lan_bench loop [--size BYTES] [--files N] [--targets K]\n");
        return 2;
    }

    QTemporaryDir work(QDir::current().filePath(u"lan_bench_loop-XXXXXX"_qs));
    if (!work.isValid()) {
        std::fprintf(stderr, "cannot make a work folder here\n");
        return 1;
    }
    QDir(work.path()).mkpath(u"source"_qs);
    OrderedMap<TransferFileMeta> files;
    for (int i = 0; i < fileCount; ++i) {
        const QString name = u"file-%1.bin"_qs.arg(i, 6, 10, QChar(u'0'));
        const QString path = work.filePath(u"source/"_qs + name);
        writePattern(path, size, quint64(i));
        files.insert(name, TransferFileMeta({.id = name, .fileName = name, .size = size, .localPath = path}));
    }
    std::vector<std::unique_ptr<ReceiverOnThread>> receivers;
    QList<PeerDevice> targets;
    for (int k = 0; k < targetCount; ++k) {
        const QString saveDir = work.filePath(u"received-%1"_qs.arg(k));
        receivers.push_back(std::make_unique<ReceiverOnThread>(benchIdentity(), saveDir));
        targets << receivers.back()->device();
    }

    const TlsIdentity identity = benchIdentity();
    const PeerDevice self = benchDevice(identity, u"lan_bench loop"_qs);
    const LanTransferClient client(clientCertificateOf(identity));
    QList<TransferFileMeta> items;
    for (const auto &[id, item] : files)
        items << item;

    QElapsedTimer clock;
    std::vector<qint64> doneAt; // nanoseconds at which each file (of any target) completed
    auto sendOne = [&](const PeerDevice &target, std::shared_ptr<CancelToken> token,
                       MultiTargetSendOrchestrator::ProgressCallback onProgress) {
        return client.sendFiles({.cancelToken = std::move(token),
                                 .files = items,
                                 .onUpdate = std::move(onProgress),
                                 .self = self,
                                 .target = target});
    };
    auto onUpdate = [&](const MultiTargetSendBatch &batch) {
        const qint64 now = clock.nsecsElapsed();
        for (int done = completedFiles(batch); qsizetype(doneAt.size()) < done;)
            doneAt.push_back(now);
    };
    clock.start();
    QCoro::Task<MultiTargetSendBatch> sending =
        MultiTargetSendOrchestrator().send(u"loop"_qs, files, onUpdate, sendOne, targets);
    const MultiTargetSendBatch batch = runUntilDone(sending);
    const qint64 elapsed = clock.nsecsElapsed();

    bool intact = batch.status() == MultiTargetSendStatus::completed;
    for (int k = 0; intact && k < targetCount; ++k)
        for (const auto &[id, item] : files)
            intact = intact && sameContent(*item.localPath(), work.filePath(u"received-%1/"_qs.arg(k) + item.fileName()));

    const int total = fileCount * targetCount;
    const qsizetype quarter = std::max<qsizetype>(1, total / 4);
    const bool timed = qsizetype(doneAt.size()) >= total;
    const qint64 firstQuarter = timed ? doneAt[quarter - 1] : 0;
    const qint64 lastQuarterStart = timed && total > quarter ? doneAt[total - quarter - 1] : 0;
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
    };
    std::printf("%s\n", serializeJson(line).constData());
    std::fflush(stdout);
    return intact ? 0 : 1;
}
