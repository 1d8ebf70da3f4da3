#pragma once

#include "zelvan_transfer/core/models/enum_names.h"
#include "zelvan_transfer/core/models/ordered_map.h"
#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_file.h"

#include <QDateTime>
#include <optional>

namespace transfer {

enum class TransferStatus { waitingAccept, transferring, completed, failed, cancelled, rejected };

// completed, failed, cancelled and rejected.
bool isTerminal(TransferStatus status);

enum class TransferDirection { send, receive };

template <>
struct EnumNames<TransferDirection> {
    static constexpr std::array names{
        std::pair{TransferDirection::send, "send"},
        std::pair{TransferDirection::receive, "receive"},
    };
};

// A snapshot of one transfer in either direction. Its maps are never changed once built; a change builds
// a new session.
class TransferSession {
public:
    struct Fields {
        QString sessionId; // on the sending side "" until the receiver answers
        TransferDirection direction = TransferDirection::send;
        PeerDevice peer; // the other device
        TransferStatus status = TransferStatus::waitingAccept;
        OrderedMap<TransferFileMeta> files;
        OrderedMap<FileTransferProgress> progressByFile;
        QDateTime startedAt;
        std::optional<QDateTime> finishedAt;
        double speedBytesPerSec = 0;
        std::optional<qint64> etaSeconds;
        std::optional<QString> errorMessage;
        FailureKind errorKind = FailureKind::unknown;
    };
    struct Changes {
        std::optional<QString> sessionId;
        std::optional<TransferStatus> status;
        std::optional<OrderedMap<FileTransferProgress>> progressByFile;
        std::optional<QDateTime> finishedAt;
        std::optional<double> speedBytesPerSec;
        std::optional<qint64> etaSeconds;
        // A new errorMessage without a kind has none.
        std::optional<QString> errorMessage;
        std::optional<FailureKind> errorKind;
    };

    explicit TransferSession(Fields fields)
        : m_fields(std::move(fields)) {}

    const QString &sessionId() const { return m_fields.sessionId; }
    TransferDirection direction() const { return m_fields.direction; }
    const PeerDevice &peer() const { return m_fields.peer; }
    TransferStatus status() const { return m_fields.status; }
    const OrderedMap<TransferFileMeta> &files() const { return m_fields.files; }
    const OrderedMap<FileTransferProgress> &progressByFile() const { return m_fields.progressByFile; }
    const QDateTime &startedAt() const { return m_fields.startedAt; }
    const std::optional<QDateTime> &finishedAt() const { return m_fields.finishedAt; }
    double speedBytesPerSec() const { return m_fields.speedBytesPerSec; }
    const std::optional<qint64> &etaSeconds() const { return m_fields.etaSeconds; }
    const std::optional<QString> &errorMessage() const { return m_fields.errorMessage; }
    FailureKind errorKind() const { return m_fields.errorKind; }

    // The sum of the item sizes; kept as the items are set, so reading it costs nothing.
    qint64 totalBytes() const { return m_fields.files.tally().bytes(); }
    // The sum of the bytes held so far over every item; kept as the progress changes.
    qint64 transferredBytes() const { return m_fields.progressByFile.tally().transferredBytes(); }
    // The item moving now, as its id and progress: the first being transferred, in the order offered; when
    // none is, the one that moved last. None before any item has moved.
    const OrderedMap<FileTransferProgress>::Entry *movingItem() const;
    // 0..1; a session without bytes counts as done only once completed.
    double overallProgress() const;

    TransferSession copyWith(const Changes &changes) const;

private:
    Fields m_fields;
};

} // namespace transfer
