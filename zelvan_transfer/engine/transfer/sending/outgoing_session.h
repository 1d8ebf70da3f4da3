#pragma once

#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/transfer/failure_kind.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace transfer {

// The session snapshot of one send and every change to it, each change emitted as a new snapshot.
class OutgoingSession {
public:
    using FileChanges = QList<std::pair<QString, FileTransferProgress::Changes>>;

    OutgoingSession(const PeerDevice &target, const QList<TransferFileMeta> &items,
                    std::function<void(const TransferSession &)> onUpdate);

    // Changes several items in one new snapshot: a send of thousands of small files would otherwise copy
    // its whole progress map once per item and per change.
    void setFiles(const FileChanges &changes);
    void change(const TransferSession::Changes &changes);
    void publish() const;
    // Publishes the final snapshot and gives it.
    TransferSession end(TransferStatus status, std::optional<QString> error = std::nullopt,
                        FailureKind kind = FailureKind::unknown);

    // One upload moved bytes: the item's count, and the speed of the whole session. A report that
    // changes nothing (the end of a file whose only block was already reported) is not published again.
    void reportBytes(const QString &id, qint64 transferred, double rate);

private:
    TransferSession m_session;
    std::function<void(const TransferSession &)> m_onUpdate;
};

} // namespace transfer
