/*
 * Sends one set of files to several devices at the same time and keeps the combined state in a
 * batch value. The batch holds one session per target under a key derived from the peer, and each
 * change builds a new batch from the current one. The orchestrator checks the targets, builds the
 * initial batch, starts a coroutine per target and awaits them all. Those coroutines share the
 * batch in the orchestrator's frame: each progress snapshot, result or error replaces it and is
 * passed to the update callback. Status, byte totals and speed are computed from the sessions on
 * demand.
 */
#include "zelvan_transfer/engine/transfer/multi_target_send.h"

#include "zelvan_transfer/engine/transfer/peer_transfer_log.h"

#include <QSet>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

namespace transfer {

namespace {

template <typename Predicate>
int countSessions(const OrderedMap<TransferSession> &sessions, Predicate predicate) {
    return static_cast<int>(std::count_if(sessions.begin(), sessions.end(),
                                          [&](const auto &entry) { return predicate(entry.second); }));
}

// Value cannot be deduced from a lambda passed as a std::function, so callers name it, as in
// sumSessions<double>. With no sessions the result is zero.
template <typename Value>
Value sumSessions(const OrderedMap<TransferSession> &sessions,
                  const std::function<Value(const TransferSession &)> &of) {
    Value total{};
    for (const auto &entry : sessions)
        total += of(entry.second);
    return total;
}

} // namespace

// Identifies a target within a batch. The fingerprint is trimmed first, so one made only of blanks
// counts as missing and address plus port is used instead. Sessions and errors are both filed
// under this key, so it must come out the same for a peer throughout a send.
QString multiTargetKeyForPeer(const PeerDevice &peer) {
    const QString fingerprint = peer.fingerprint().trimmed();
    return fingerprint.isEmpty() ? peer.ip() + u':' + QString::number(peer.port()) : fingerprint;
}

MultiTargetSendBatch MultiTargetSendBatch::initial(const QString &id,
                                                   const OrderedMap<TransferFileMeta> &files,
                                                   const QDateTime &startedAt,
                                                   const QList<PeerDevice> &targets) {
    // Every target starts from a copy of this same untouched progress map, and from then on each
    // session's progress changes separately.
    OrderedMap<FileTransferProgress> progress;
    for (const auto &[fileId, file] : files)
        progress.insert(fileId,
                        FileTransferProgress(
                            {.fileId = file.id(), .fileName = file.fileName(), .totalBytes = file.size()}));
    OrderedMap<TransferSession> sessions;
    for (const PeerDevice &target : targets) {
        const QString key = multiTargetKeyForPeer(target);
        sessions.insert(key, TransferSession({.sessionId = id + u'_' + key,
                                              .direction = TransferDirection::send,
                                              .peer = target,
                                              .status = TransferStatus::waitingAccept,
                                              .files = files,
                                              .progressByFile = progress,
                                              .startedAt = startedAt}));
    }
    return MultiTargetSendBatch({.id = id,
                                 .targets = targets,
                                 .files = files,
                                 .sessionsByTarget = sessions,
                                 .errorsByTarget = {},
                                 .startedAt = startedAt,
                                 .finishedAt = std::nullopt});
}

// A change that is not set keeps the current value, while one set to an empty map does replace it.
MultiTargetSendBatch MultiTargetSendBatch::copyWith(const Changes &changes) const {
    Fields fields = m_fields;
    if (changes.errorsByTarget)
        fields.errorsByTarget = *changes.errorsByTarget;
    if (changes.finishedAt)
        fields.finishedAt = *changes.finishedAt;
    if (changes.sessionsByTarget)
        fields.sessionsByTarget = *changes.sessionsByTarget;
    return MultiTargetSendBatch(std::move(fields));
}

MultiTargetSendBatch MultiTargetSendBatch::withTargetSession(const QString &key,
                                                             const TransferSession &session) const {
    OrderedMap<TransferSession> sessions = m_fields.sessionsByTarget;
    sessions.insert(key, session);
    return copyWith({.sessionsByTarget = sessions});
}

MultiTargetSendBatch MultiTargetSendBatch::withTargetFailure(const QString &key, const QString &error,
                                                             const QDateTime &at, FailureKind kind) const {
    // The pointer leads into this batch's own map, which stays unmodified here because the edits
    // below go to copies.
    const TransferSession *session = m_fields.sessionsByTarget.find(key);
    if (!session)
        return *this;
    // Files that already reached a final state keep it; the rest become failed with the target's
    // error. If one file was completed and another was halfway when the connection broke, only the
    // second is marked failed.
    OrderedMap<FileTransferProgress> progress;
    for (const auto &[fileId, file] : session->progressByFile())
        progress.insert(fileId, isFinal(file.state()) ? file
                                                      : file.copyWith({.state = FileTransferState::failed,
                                                                       .errorMessage = error,
                                                                       .errorKind = kind}));
    OrderedMap<QString> errors = m_fields.errorsByTarget;
    errors.insert(key, error);
    OrderedMap<TransferSession> sessions = m_fields.sessionsByTarget;
    sessions.insert(key, session->copyWith({.status = TransferStatus::failed,
                                            .progressByFile = progress,
                                            .finishedAt = at,
                                            .errorMessage = error,
                                            .errorKind = kind}));
    return copyWith({.errorsByTarget = errors, .sessionsByTarget = sessions});
}

MultiTargetSendStatus MultiTargetSendBatch::status() const {
    const auto &sessions = m_fields.sessionsByTarget;
    // Needed before the checks below: with no sessions, all() compares 0 with 0 and would report
    // completed.
    if (sessions.isEmpty())
        return MultiTargetSendStatus::failed;
    const auto all = [&](TransferStatus status) {
        return countSessions(sessions, [status](const TransferSession &s) { return s.status() == status; }) ==
               sessions.size();
    };
    // While a target is still open the batch is never given an end status. With one target
    // completed and two waiting for an answer this yields waitingAccept; once one of those two
    // starts transferring it yields transferring.
    if (terminalTargetCount() < sessions.size())
        return countSessions(
                   sessions,
                   [](const TransferSession &s) { return s.status() == TransferStatus::transferring; }) > 0
                   ? MultiTargetSendStatus::transferring
                   : MultiTargetSendStatus::waitingAccept;
    if (all(TransferStatus::completed))
        return MultiTargetSendStatus::completed;
    if (all(TransferStatus::cancelled))
        return MultiTargetSendStatus::cancelled;
    if (all(TransferStatus::rejected))
        return MultiTargetSendStatus::rejected;
    // Only mixed endings and all-failed batches get here. One completed and one rejected give
    // partialFailure; one rejected and one cancelled give failed.
    return completedTargetCount() == 0 ? MultiTargetSendStatus::failed
                                       : MultiTargetSendStatus::partialFailure;
}

int MultiTargetSendBatch::completedTargetCount() const {
    return countSessions(m_fields.sessionsByTarget,
                         [](const TransferSession &s) { return s.status() == TransferStatus::completed; });
}

// The transfer:: qualifier is required, as the member isTerminal() would otherwise hide the free
// function that takes a session status.
int MultiTargetSendBatch::terminalTargetCount() const {
    return countSessions(m_fields.sessionsByTarget,
                         [](const TransferSession &s) { return transfer::isTerminal(s.status()); });
}

bool MultiTargetSendBatch::isTerminal() const {
    return terminalTargetCount() >= m_fields.targets.size();
}

// Only sessions that are transferring count, so a rate left over in an ended session does not
// inflate the sum.
double MultiTargetSendBatch::speedBytesPerSec() const {
    return sumSessions<double>(m_fields.sessionsByTarget, [](const TransferSession &s) {
        return s.status() == TransferStatus::transferring ? s.speedBytesPerSec() : 0.0;
    });
}

// Counts the files once per target: three sessions of 10 MB each make 30 MB.
qint64 MultiTargetSendBatch::totalBytes() const {
    return sumSessions<qint64>(m_fields.sessionsByTarget,
                               [](const TransferSession &s) { return s.totalBytes(); });
}

qint64 MultiTargetSendBatch::transferredBytes() const {
    return sumSessions<qint64>(m_fields.sessionsByTarget,
                               [](const TransferSession &s) { return s.transferredBytes(); });
}

// Weighted by bytes over all targets. With three sessions of 10 MB, one finished and one halfway,
// it is 15 / 30 = 0.5. When there are no bytes to divide by, as with only empty files, it jumps
// from 0 to 1 once every target has completed.
double MultiTargetSendBatch::overallProgress() const {
    const qint64 total = totalBytes();
    if (total < 1)
        return status() == MultiTargetSendStatus::completed ? 1.0 : 0.0;
    return std::clamp(static_cast<double>(transferredBytes()) / static_cast<double>(total), 0.0, 1.0);
}

namespace {

// One target's send; its result or error lands in the shared current batch.
QCoro::Task<void> runTarget(MultiTargetSendBatch &batch,
                            const std::function<void(const MultiTargetSendBatch &)> &onUpdate,
                            const MultiTargetSendOrchestrator::SendOne &sendOne, PeerDevice target) {
    const QString key = multiTargetKeyForPeer(target);
    // Callers build the next batch from the current one and store it here without suspending in
    // between, so targets that interleave on one thread do not overwrite each other's sessions.
    const auto update = [&](MultiTargetSendBatch next) {
        batch = std::move(next);
        if (onUpdate)
            onUpdate(batch);
    };
    try {
        const auto token = std::make_shared<CancelToken>();
        // The callback refers to the batch and onUpdate owned by send(), so sendOne must not call
        // it after send() has ended.
        const MultiTargetSendOrchestrator::ProgressCallback onProgress =
            [&batch, update, key](const TransferSession &snapshot) {
                update(batch.withTargetSession(key, snapshot));
            };
        QCoro::Task<TransferSession> sending = sendOne(target, token, onProgress);
        const TransferSession final = co_await sending;
        update(batch.withTargetSession(key, final));
    } catch (const std::exception &error) {
        qCDebug(lcPeerTransfer) << "the send to" << key << "failed:" << error.what();
        update(batch.withTargetFailure(key, QString::fromStdString(error.what()),
                                       QDateTime::currentDateTime(), failureKindOf(error)));
    } catch (...) {
        qCDebug(lcPeerTransfer) << "the send to" << key << "failed with an unknown error";
        update(batch.withTargetFailure(key, u"unknown error"_qs, QDateTime::currentDateTime()));
    }
}

} // namespace

QCoro::Task<MultiTargetSendBatch>
MultiTargetSendOrchestrator::send(QString batchId, OrderedMap<TransferFileMeta> files,
                                  std::function<void(const MultiTargetSendBatch &)> onUpdate, SendOne sendOne,
                                  QList<PeerDevice> targets) const {
    // These checks run inside a coroutine, so the caller gets their exceptions when awaiting the
    // task, not from the call itself.
    if (targets.isEmpty())
        throw std::invalid_argument("Invalid argument (targets): must not be empty");
    QSet<QString> keys;
    for (const PeerDevice &target : targets)
        keys.insert(multiTargetKeyForPeer(target));
    // The set drops repeated keys, so a smaller size means two targets would share one session
    // entry. Two peers whose fingerprints differ only in surrounding blanks count as the same
    // device.
    if (keys.size() != targets.size())
        throw std::invalid_argument("Invalid argument (targets): must be unique devices");

    MultiTargetSendBatch batch =
        MultiTargetSendBatch::initial(batchId, files, QDateTime::currentDateTime(), targets);
    if (onUpdate)
        onUpdate(batch);
    // A QCoro task starts running when it is created, so this loop launches all the sends and each
    // runs until it first suspends. The awaits below only collect the endings.
    std::vector<QCoro::Task<void>> running;
    for (const PeerDevice &target : targets)
        running.push_back(runTarget(batch, onUpdate, sendOne, target));
    // Every target's send reports into this frame's batch, so the frame stays until the last one ended, even
    // when the caller's update callback threw for one of them.
    std::exception_ptr callbackError;
    // Awaiting in target order costs no extra time, because a task that has already ended
    // continues at once.
    for (QCoro::Task<void> &task : running) {
        try {
            co_await task;
        } catch (...) {
            // Carried to the caller once every target has ended.
            if (!callbackError)
                callbackError = std::current_exception();
        }
    }
    // The first callback error wins, and in that case the batch gets no finish time and no last
    // update is sent.
    if (callbackError)
        std::rethrow_exception(callbackError);
    // Only here does the batch get its finish time, so an earlier update may show every target
    // ended while finishedAt is still unset.
    batch = batch.copyWith({.finishedAt = QDateTime::currentDateTime()});
    if (onUpdate)
        onUpdate(batch);
    co_return batch;
}

} // namespace transfer
