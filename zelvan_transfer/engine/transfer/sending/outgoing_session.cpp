/*
 * Holds the current TransferSession of one outgoing send and replaces it with an altered copy at
 * each change. setFiles and change only replace the stored value, so several changes can be
 * gathered before publish hands the result to the callback. The byte reports and the end of the
 * send publish by themselves.
 */
#include "zelvan_transfer/engine/transfer/sending/outgoing_session.h"

#include "zelvan_transfer/core/transfer/speed_meter.h"

namespace transfer {

namespace {

// Files and progress are keyed by the same item id, which setFiles and reportBytes look up later.
// The session id starts empty.
TransferSession initial(const PeerDevice &target, const QList<TransferFileMeta> &items) {
    OrderedMap<TransferFileMeta> files;
    OrderedMap<FileTransferProgress> progress;
    for (const TransferFileMeta &item : items) {
        files.insert(item.id(), item);
        progress.insert(item.id(),
                        FileTransferProgress(
                            {.fileId = item.id(), .fileName = item.fileName(), .totalBytes = item.size()}));
    }
    return TransferSession({.sessionId = {},
                            .direction = TransferDirection::send,
                            .peer = target,
                            .status = TransferStatus::waitingAccept,
                            .files = files,
                            .progressByFile = progress,
                            .startedAt = QDateTime::currentDateTime()});
}

} // namespace

OutgoingSession::OutgoingSession(const PeerDevice &target, const QList<TransferFileMeta> &items,
                                 std::function<void(const TransferSession &)> onUpdate)
    : m_session(initial(target, items))
    , m_onUpdate(std::move(onUpdate)) {}

void OutgoingSession::setFiles(const FileChanges &changes) {
    OrderedMap<FileTransferProgress> map = m_session.progressByFile();
    for (const auto &[id, change] : changes) {
        const FileTransferProgress *progress = map.find(id);
        // An id that is not part of the session is skipped and does not add an entry.
        if (!progress)
            continue;
        map.insert(id, progress->copyWith(change));
    }
    m_session = m_session.copyWith({.progressByFile = map});
}

void OutgoingSession::change(const TransferSession::Changes &changes) {
    m_session = m_session.copyWith(changes);
}

// The callback may be empty; the session is then kept up to date without being shown.
void OutgoingSession::publish() const {
    if (m_onUpdate)
        m_onUpdate(m_session);
}

// Status, finish time and error go into one change, so the callback never sees a finished status
// without its time.
TransferSession OutgoingSession::end(TransferStatus status, std::optional<QString> error, FailureKind kind) {
    change({.status = status,
            .finishedAt = QDateTime::currentDateTime(),
            .errorMessage = error,
            .errorKind = kind});
    publish();
    return m_session;
}

void OutgoingSession::reportBytes(const QString &id, qint64 transferred, double rate) {
    const FileTransferProgress *progress = m_session.progressByFile().find(id);
    if (!progress ||
        (progress->transferredBytes() == transferred &&
         progress->state() == FileTransferState::transferring && m_session.speedBytesPerSec() == rate))
        return;
    // The file's count must be stored first, because the remaining time is worked out from the
    // session's new total. With 400 of 1000 bytes moved, secondsLeft gets 600 and the rate.
    setFiles({{id, {.transferredBytes = transferred, .state = FileTransferState::transferring}}});
    change(
        {.speedBytesPerSec = rate,
         .etaSeconds = SpeedMeter::secondsLeft(m_session.totalBytes() - m_session.transferredBytes(), rate)});
    publish();
}

} // namespace transfer
