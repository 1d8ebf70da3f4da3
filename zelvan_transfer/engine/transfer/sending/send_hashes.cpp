#include "zelvan_transfer/engine/transfer/sending/send_hashes.h"

#include "zelvan_transfer/core/security/sha256.h"
#include "zelvan_transfer/engine/http/http_client_task.h"
#include "zelvan_transfer/engine/http/work_lanes.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"
#include "zelvan_transfer/engine/transfer/sending/cancel_listener.h"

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

// The digests of one send as they come back to the loop.
struct DigestBatch {
    QList<FileDigest> digests;
    qsizetype left = 0;
};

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
    auto batch = std::make_shared<DigestBatch>();
    batch->digests.resize(items.size());
    batch->left = jobs.size();
    Completion<std::shared_ptr<DigestBatch>> hashed(
        [&](std::function<void(std::shared_ptr<DigestBatch>)> done) {
            for (const qsizetype index : jobs) {
                runOffLoop<FileDigest>(
                    WorkLane::parallel(),
                    [abandoned, path = *items.at(index).localPath()] { return digestOf(path, *abandoned); },
                    [batch, done, index](FileDigest digest) {
                        batch->digests[index] = std::move(digest);
                        if (--batch->left == 0)
                            done(batch);
                    });
            }
        });
    const std::shared_ptr<DigestBatch> results = co_await hashed;
    for (const qsizetype index : jobs) {
        const TransferFileMeta &item = items.at(index);
        const FileDigest &digest = results->digests.at(index);
        // Only the system's words say why the file could not be read.
        if (!digest.hex)
            throw TransferStateError(FailureKind::unknown,
                                     u"cannot read "_qs + item.fileName() + u": "_qs + digest.error);
        items[index] = item.copyWith({.sha256 = digest.hex});
    }
    co_return items;
}

} // namespace transfer
