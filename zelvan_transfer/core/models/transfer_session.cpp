#include "zelvan_transfer/core/models/transfer_session.h"

#include "zelvan_transfer/core/models/copy_with.h"

#include <QtNumeric>
#include <algorithm>
#include <limits>

namespace transfer {

namespace {

// Sizes come from peers; a sum past the 64-bit range stops at its top instead of overflowing.
qint64 saturatingAdd(qint64 total, qint64 amount) {
    qint64 sum = 0;
    if (!qAddOverflow(total, amount, &sum))
        return sum;
    return amount > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
}

} // namespace

bool isTerminal(TransferStatus status) {
    return status != TransferStatus::waitingAccept && status != TransferStatus::transferring;
}

qint64 TransferSession::totalBytes() const {
    qint64 total = 0;
    for (const auto &[id, file] : m_fields.files)
        total = saturatingAdd(total, file.size());
    return total;
}

qint64 TransferSession::transferredBytes() const {
    qint64 total = 0;
    for (const auto &[id, progress] : m_fields.progressByFile)
        total = saturatingAdd(total, progress.transferredBytes());
    return total;
}

double TransferSession::overallProgress() const {
    const qint64 total = totalBytes();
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
    if (changes.errorMessage || changes.errorKind)
        fields.errorKind = changes.errorKind.value_or(FailureKind::unknown);
    return TransferSession(std::move(fields));
}

} // namespace transfer
