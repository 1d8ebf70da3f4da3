/*
 * Makes changed copies of transfer items and keeps running counts over their progress. When a map
 * entry is replaced, the tally takes the old value out and puts the new one in, so the byte sum
 * and the moving item are known without walking the map.
 */
#include "zelvan_transfer/core/models/transfer_file.h"

#include "zelvan_transfer/core/models/copy_with.h"

#include <algorithm>

namespace transfer {

bool TransferFileMeta::isText() const {
    // Only the presence of a preview is tested, so an empty one still counts.
    return m_fields.fileType == u"text/plain" && m_fields.preview;
}

TransferFileMeta TransferFileMeta::copyWith(const Changes &changes) const {
    Fields fields = m_fields;
    replaceIfGiven(fields.fileName, changes.fileName);
    replaceIfGiven(fields.sha256, changes.sha256);
    return TransferFileMeta(std::move(fields));
}

bool isFinal(FileTransferState state) {
    return state != FileTransferState::pending && state != FileTransferState::transferring;
}

FileTransferProgress FileTransferProgress::copyWith(const Changes &changes) const {
    Fields fields = m_fields;
    replaceIfGiven(fields.transferredBytes, changes.transferredBytes);
    replaceIfGiven(fields.state, changes.state);
    replaceIfGiven(fields.savedPath, changes.savedPath);
    replaceIfGiven(fields.errorMessage, changes.errorMessage);
    // A new message alone resets the kind, so that of an earlier error does not stick to it; a
    // kind alone leaves the message.
    if (changes.errorMessage || changes.errorKind)
        fields.errorKind = changes.errorKind.value_or(FailureKind::unknown);
    return FileTransferProgress(std::move(fields));
}

qsizetype MapTally<FileTransferProgress>::movingPosition() const {
    return m_transferring.isEmpty() ? m_lastMoved : m_transferring.first();
}

void MapTally<FileTransferProgress>::add(const FileTransferProgress &progress, qsizetype position) {
    m_bytes.add(progress.transferredBytes());
    // The list has to stay ascending for movingPosition: with 2 and 5 held, 3 goes between them
    // and 2 stays first.
    if (progress.state() == FileTransferState::transferring)
        m_transferring.insert(std::upper_bound(m_transferring.cbegin(), m_transferring.cend(), position),
                              position);
}

void MapTally<FileTransferProgress>::replace(const FileTransferProgress &old,
                                             const FileTransferProgress &progress, qsizetype position) {
    m_bytes.subtract(old.transferredBytes());
    // Taken out before add puts it back, so an item still transferring is listed once.
    if (old.state() == FileTransferState::transferring)
        m_transferring.removeOne(position);
    add(progress, position);
    const bool moved =
        old.state() != progress.state() || old.transferredBytes() != progress.transferredBytes();
    // A pending item 4 that becomes skipped leaves m_lastMoved at, say, 3.
    if (moved && (progress.state() == FileTransferState::transferring ||
                  progress.state() == FileTransferState::completed))
        m_lastMoved = position;
}

} // namespace transfer
