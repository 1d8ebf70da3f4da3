#pragma once

#include "zelvan_transfer/core/models/ordered_map.h"
#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/transfer/cancel_token.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace transfer {

// The key of a peer in a batch and in a selection: its fingerprint without surrounding white space, or
// "address:port" when it has none.
QString multiTargetKeyForPeer(const PeerDevice &peer);

enum class MultiTargetSendStatus {
    waitingAccept,
    transferring,
    completed,
    partialFailure,
    failed,
    cancelled,
    rejected
};

// One send of the same items to several peers, with one session per target. Immutable: every change
// gives a new batch.
class MultiTargetSendBatch {
public:
    struct Fields {
        QString id;
        QList<PeerDevice> targets;
        OrderedMap<TransferFileMeta> files;
        OrderedMap<TransferSession> sessionsByTarget;
        OrderedMap<QString> errorsByTarget;
        QDateTime startedAt;
        std::optional<QDateTime> finishedAt;
    };
    struct Changes {
        std::optional<OrderedMap<QString>> errorsByTarget;
        std::optional<QDateTime> finishedAt;
        std::optional<OrderedMap<TransferSession>> sessionsByTarget;
    };

    explicit MultiTargetSendBatch(Fields fields)
        : m_fields(std::move(fields)) {}

    // Every target waiting for its receiver, each file pending.
    static MultiTargetSendBatch initial(const QString &id, const OrderedMap<TransferFileMeta> &files,
                                        const QDateTime &startedAt, const QList<PeerDevice> &targets);

    const QString &id() const { return m_fields.id; }
    const QList<PeerDevice> &targets() const { return m_fields.targets; }
    const OrderedMap<TransferFileMeta> &files() const { return m_fields.files; }
    const OrderedMap<TransferSession> &sessionsByTarget() const { return m_fields.sessionsByTarget; }
    const OrderedMap<QString> &errorsByTarget() const { return m_fields.errorsByTarget; }
    const QDateTime &startedAt() const { return m_fields.startedAt; }
    const std::optional<QDateTime> &finishedAt() const { return m_fields.finishedAt; }

    MultiTargetSendBatch copyWith(const Changes &changes) const;
    MultiTargetSendBatch withTargetSession(const QString &key, const TransferSession &session) const;
    // A target whose send ended with an error: its unfinished files and its session fail with that text
    // and kind.
    MultiTargetSendBatch withTargetFailure(const QString &key, const QString &error, const QDateTime &at,
                                           FailureKind kind = FailureKind::unknown) const;

    MultiTargetSendStatus status() const;
    int completedTargetCount() const;
    int terminalTargetCount() const;
    bool isTerminal() const;
    // The rates of the targets that are still transferring; a finished target no longer adds its last one.
    double speedBytesPerSec() const;
    qint64 totalBytes() const;
    qint64 transferredBytes() const;
    double overallProgress() const;

private:
    Fields m_fields;
};

// Runs one ordinary send per target, all at once, and folds their snapshots into one batch value that
// it hands to onUpdate after every change. The network is reached only through sendOne.
class MultiTargetSendOrchestrator {
public:
    using ProgressCallback = std::function<void(const TransferSession &)>;
    using SendOne = std::function<QCoro::Task<TransferSession>(
        const PeerDevice &target, std::shared_ptr<CancelToken> cancelToken, ProgressCallback onProgress)>;

    // Throws std::invalid_argument before sending anything when targets is empty or holds one device twice.
    // What onUpdate throws comes out once every target's send has ended.
    QCoro::Task<MultiTargetSendBatch> send(QString batchId, OrderedMap<TransferFileMeta> files,
                                           std::function<void(const MultiTargetSendBatch &)> onUpdate,
                                           SendOne sendOne, QList<PeerDevice> targets) const;
};

} // namespace transfer
