#include "zelvan_transfer/core/models/transfer_file.h"

#include "zelvan_transfer/core/models/copy_with.h"

namespace transfer {

bool TransferFileMeta::isText() const {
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
    if (changes.errorMessage || changes.errorKind)
        fields.errorKind = changes.errorKind.value_or(FailureKind::unknown);
    return FileTransferProgress(std::move(fields));
}

} // namespace transfer
