#include "zelvan_transfer/engine/transfer/sending/send_hashes.h"

#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/engine/http/http_client_task.h"
#include "zelvan_transfer/engine/http/work_lanes.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"
#include "zelvan_transfer/engine/transfer/sending/cancel_listener.h"

#include <algorithm>
#include <atomic>

namespace transfer {

namespace {

constexpr qint64 kHashUpToBytes = 32 * 1024 * 1024;

bool wantsHash(const TransferFileMeta &item) {
    return !item.isText() && !item.sha256() && item.size() <= kHashUpToBytes && item.localPath() &&
           !item.localPath()->isEmpty();
}

// One file's digest, or why it has none.
struct FileDigest {
    std::optional<QString> hex;
    QString error;
};

// Files hashed by one task of the lane, their digests handed back to the loop in one call: a folder of
// thousands of small files would otherwise cost the loop a hand-over per file. A batch stays small enough
// that every thread of the lane gets several, and a large file goes alone.
struct HashBatch {
    QList<qsizetype> indexes;
    QStringList paths;
};

constexpr qint64 kBatchBytes = 4 * 1024 * 1024;
constexpr qsizetype kBatchFilesAtMost = 64;
constexpr int kBatchesPerThread = 4;

QList<HashBatch> batchesOf(const QList<TransferFileMeta> &items, const QList<qsizetype> &jobs) {
    const qsizetype perBatch = std::clamp<qsizetype>(
        jobs.size() / (WorkLane::parallel().threadCount() * kBatchesPerThread), 1, kBatchFilesAtMost);
    QList<HashBatch> batches;
    qint64 bytes = 0;
    for (const qsizetype index : jobs) {
        if (batches.isEmpty() || batches.last().indexes.size() >= perBatch || bytes >= kBatchBytes) {
            batches.append(HashBatch{});
            bytes = 0;
        }
        const TransferFileMeta &item = items.at(index);
        batches.last().indexes.append(index);
        batches.last().paths.append(*item.localPath());
        bytes += item.size();
    }
    return batches;
}

FileDigest digestOf(const QString &path, const std::atomic<bool> &abandoned) {
    try {
        return {Sha256::hexOfFile(path, [&abandoned] { return abandoned || WorkLane::stopping(); }), {}};
    } catch (const std::exception &failure) {
        return {std::nullopt, QString::fromStdString(failure.what())};
    }
}

} // namespace

QCoro::Task<QList<TransferFileMeta>> withSha256IfSmall(QList<TransferFileMeta> items,
                                                       std::shared_ptr<CancelToken> token) {
    QList<qsizetype> jobs;
    for (qsizetype index = 0; index < items.size(); ++index)
        if (wantsHash(items.at(index)))
            jobs.append(index);
    if (jobs.isEmpty())
        co_return items;

    // Read by the hashes between two blocks: a cancelled send needs them no more.
    const auto abandoned = std::make_shared<std::atomic<bool>>(false);
    CancelListener listener(*token, [abandoned] { *abandoned = true; });
    auto digests = std::make_shared<QList<FileDigest>>(items.size());
    Completion<std::shared_ptr<QList<FileDigest>>> hashed(
        [&](std::function<void(std::shared_ptr<QList<FileDigest>>)> done) {
            const QList<HashBatch> batches = batchesOf(items, jobs);
            auto left = std::make_shared<qsizetype>(batches.size());
            for (const HashBatch &batch : batches) {
                runOffLoop<QList<FileDigest>>(
                    WorkLane::parallel(),
                    [abandoned, paths = batch.paths] {
                        QList<FileDigest> found;
                        for (const QString &path : paths)
                            found.append(digestOf(path, *abandoned));
                        return found;
                    },
                    [digests, left, done, indexes = batch.indexes](QList<FileDigest> batchDigests) {
                        for (qsizetype at = 0; at < indexes.size(); ++at)
                            (*digests)[indexes.at(at)] = std::move(batchDigests[at]);
                        if (--*left == 0)
                            done(digests);
                    });
            }
        });
    const std::shared_ptr<QList<FileDigest>> results = co_await hashed;
    for (const qsizetype index : jobs) {
        const TransferFileMeta &item = items.at(index);
        const FileDigest &digest = results->at(index);
        // Only the system's words say why the file could not be read.
        if (!digest.hex)
            throw TransferStateError(FailureKind::unknown,
                                     u"cannot read "_qs + item.fileName() + u": "_qs + digest.error);
        items[index] = item.copyWith({.sha256 = digest.hex});
    }
    co_return items;
}

} // namespace transfer
