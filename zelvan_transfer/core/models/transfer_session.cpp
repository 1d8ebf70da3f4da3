/*
 * Answers questions about one transfer snapshot and derives the next snapshot from it. Totals and
 * the moving position come from the tallies of the two maps, so nothing here walks the items.
 * copyWith takes a full copy of the fields, lays the given changes over it and leaves the original
 * session as it was.
 */
#include "zelvan_transfer/core/models/transfer_session.h"

#include "zelvan_transfer/core/models/copy_with.h"

#include <algorithm>

namespace transfer {

bool isTerminal(TransferStatus status) {
    return status != TransferStatus::waitingAccept && status != TransferStatus::transferring;
}

const OrderedMap<FileTransferProgress>::Entry *TransferSession::movingItem() const {
    // A negative position means that no item has moved. Otherwise the pointer leads into this
    // session's own map, so it must not outlive the session.
    const qsizetype position = m_fields.progressByFile.tally().movingPosition();
    return position < 0 ? nullptr : &m_fields.progressByFile.at(position);
}

double TransferSession::overallProgress() const {
    const qint64 total = totalBytes();
    // Also keeps the division below from dividing by zero when there are no items or all are
    // empty.
    if (total < 1)
        return m_fields.status == TransferStatus::completed ? 1.0 : 0.0;
    return std::clamp(double(transferredBytes()) / double(total), 0.0, 1.0);
}

TransferSession TransferSession::copyWith(const Changes &changes) const {
    Fields fields = m_fields;
    replaceIfGiven(fields.sessionId, changes.sessionId);
    replaceIfGiven(fields.status, changes.status);
    replaceIfGiven(fields.progressByFile, changes.progressByFile);
    replaceIfGiven(fields.speedBytesPerSec, changes.speedBytesPerSec);
    replaceIfGiven(fields.finishedAt, changes.finishedAt);
    replaceIfGiven(fields.etaSeconds, changes.etaSeconds);
    replaceIfGiven(fields.errorMessage, changes.errorMessage);
    // A new message must not inherit the kind of an older error, so a message alone resets the
    // kind to unknown, while a kind alone replaces only the kind.
    if (changes.errorMessage || changes.errorKind)
        fields.errorKind = changes.errorKind.value_or(FailureKind::unknown);
    return TransferSession(std::move(fields));
}

} // namespace transfer
