/*
 * Turns the coordinator's batches and sessions into keyed card rows, rebuilding the whole list on
 * each refresh and handing it to update(). A batch card carries a nested list model with one row
 * per target; these models are kept in m_targets by batch id, so they survive from one refresh to
 * the next. refresh() folds the sessions of a batch into its card, while refreshSessions() lists
 * sessions alone and leaves the nested models untouched. The static label helpers turn statuses
 * and progress into display text.
 */
#include "zelvan_ondrix/ui/transfer/active_transfers_model.h"

#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"

#include <cmath>

namespace ondrix::ui {

using transfer::SpeedMeter;
using transfer::TransferStatus;

namespace {

// The roles of a card; a session card leaves the batch's own ones empty and the other way round.
const QList<QByteArray> cardRoles{"batch",      "incoming",  "title",  "subtitle", "fileName",
                                  "progress",   "amount",    "rate",   "bytes",    "curveKey",
                                  "curveLabel", "sessionId", "targets"};
// Row values are matched to these names by position, so the order here and in both target rows
// built by batchRow() must stay the same.
const QList<QByteArray> targetRoles{"empty",   "alias",    "line",        "error",
                                    "percent", "progress", "cancellable", "sessionId"};

QString amountText(qint64 transferred, qint64 total) {
    return SpeedMeter::formatBytes(transferred) + u" / "_qs + SpeedMeter::formatBytes(total);
}

} // namespace

ActiveTransfersModel::ActiveTransfersModel(QObject *parent)
    : KeyedListModel(cardRoles, parent) {}

// Does nothing once the coordinator is gone, as the guarded pointer is then null.
void ActiveTransfersModel::cancel(const QString &sessionId) {
    if (m_coordinator)
        m_coordinator->cancelSession(sessionId);
}

// Batches are walked first, because their session ids decide which active sessions still need a
// card. With a batch over sessions a and b, and a, b and c active, the result is two rows: the
// batch, then c.
void ActiveTransfersModel::refresh(const TransferCoordinator &coordinator) {
    QList<Row> rows;
    QSet<QString> batchIds;
    QSet<QString> inBatches;
    for (const transfer::MultiTargetSendBatch &batch : coordinator.broadcasts()) {
        rows << batchRow(batch);
        batchIds.insert(batch.id());
        for (const auto &[key, session] : batch.sessionsByTarget())
            inBatches.insert(session.sessionId());
    }
    for (const transfer::TransferSession &session : coordinator.activeSessions()) {
        if (!inBatches.contains(session.sessionId()))
            rows << sessionRow(session);
    }
    // The rows are replaced before unused target lists are dropped, so the model no longer holds a
    // card pointing to a list by the time that list is released.
    update(std::move(rows));
    dropTargetsExcept(batchIds);
}

KeyedListModel *ActiveTransfersModel::targetsOf(const QString &id) {
    // operator[] adds a null entry for an unknown id, and the reference lets the new list be
    // stored in that same entry. The model is the list's parent, so lists still held at the end
    // are destroyed with it.
    KeyedListModel *&targets = m_targets[id];
    if (!targets)
        targets = new KeyedListModel(targetRoles, this);
    return targets;
}

// Has to be given the ids of every batch that still has a card, since a list whose id is missing
// is released.
void ActiveTransfersModel::dropTargetsExcept(const QSet<QString> &batchIds) {
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        if (batchIds.contains(it.key())) {
            ++it;
            continue;
        }
        // The card that showed it may still be on its way out.
        it.value()->deleteLater();
        // erase() returns the following entry, so the iterator is advanced here or in the branch
        // above, never in both.
        it = m_targets.erase(it);
    }
}

// Uses the same row keys as refresh(), so a session is known by one key in either list.
void ActiveTransfersModel::refreshSessions(const TransferCoordinator &coordinator) {
    QList<Row> rows;
    for (const transfer::TransferSession &session : coordinator.activeSessions())
        rows << sessionRow(session);
    update(std::move(rows));
}

KeyedListModel::Row ActiveTransfersModel::sessionRow(const transfer::TransferSession &session) const {
    const bool incoming = session.direction() == transfer::TransferDirection::receive;
    QString fileName;
    // The name shown is that of the item now moving, or its key if the session has no file entry
    // for it. With nothing moving, the first file stands in, and a session without files shows an
    // empty name.
    if (const auto *moving = session.movingItem()) {
        const transfer::TransferFileMeta *file = session.files().find(moving->first);
        fileName = file ? file->fileName() : moving->first;
    } else if (!session.files().isEmpty()) {
        fileName = session.files().begin()->second.fileName();
    }
    const qint64 transferred = session.transferredBytes();
    // The prefix keeps session and batch keys apart even if their ids are equal. The values follow
    // the order of cardRoles, thirteen in all, and a value added to one must be added to the other
    // and to batchRow().
    return {u"session:"_qs + session.sessionId(),
            {false, incoming, UiText::text(incoming ? u"receiving" : u"sending"), session.peer().alias(),
             fileName, session.overallProgress(), amountText(transferred, session.totalBytes()),
             SpeedMeter::formatSpeed(session.speedBytesPerSec()) + u" · "_qs +
                 SpeedMeter::formatEta(session.etaSeconds()),
             double(transferred), session.sessionId(), UiText::text(u"liveCurve"), session.sessionId(),
             QVariantList()}};
}

// Not const like sessionRow(), because it may create the batch's target list and updates it on the
// way.
KeyedListModel::Row ActiveTransfersModel::batchRow(const transfer::MultiTargetSendBatch &batch) {
    const AppLocalizations &texts = UiLanguage::texts();
    QList<Row> targets;
    for (const transfer::PeerDevice &target : batch.targets()) {
        const QString key = transfer::multiTargetKeyForPeer(target);
        const transfer::TransferSession *session = batch.sessionsByTarget().find(key);
        // A target without a session still gets a row under its key, marked `empty`, so the row
        // keeps its place and identity when the session appears.
        if (!session) {
            targets << Row{key, {true, QString(), QString(), false, QString(), 0.0, false, QString()}};
            continue;
        }
        const TransferStatus status = session->status();
        const bool failedLike = status == TransferStatus::failed || status == TransferStatus::cancelled ||
                                status == TransferStatus::rejected;
        const QString *recorded = batch.errorsByTarget().find(key);
        // The text recorded by the batch goes before the session's own, while the kind comes from
        // the session in both cases.
        const ReportedFailure error{recorded ? std::optional<QString>(*recorded) : session->errorMessage(),
                                    session->errorKind()};
        // A failed, cancelled or rejected target without any text falls back to its plain status
        // label and is not marked as an error.
        const bool showError = failedLike && error.text.has_value();
        targets << Row{key,
                       {false, target.alias(),
                        showError ? humanTransferError(texts, error) : targetStatusLabel(status), showError,
                        percent(session->overallProgress()), session->overallProgress(),
                        status == TransferStatus::waitingAccept || status == TransferStatus::transferring,
                        session->sessionId()}};
    }
    KeyedListModel *targetRows = targetsOf(batch.id());
    targetRows->update(std::move(targets));
    // Each arg() fills the lowest marker left, so the calls must stay in this order: one of three
    // targets done gives "1/3 completed" followed by the batch status.
    const QString subtitle = texts.choose(u"%1/%2 completed · %3"_qs, u"%1/%2 台完成 · %3"_qs)
                                 .arg(batch.completedTargetCount())
                                 .arg(batch.targets().size())
                                 .arg(batchStatusLabel(batch.status()));
    return {u"batch:"_qs + batch.id(),
            {true, false, UiText::text(u"multiTitle"), subtitle, QString(), batch.overallProgress(),
             amountText(batch.transferredBytes(), batch.totalBytes()),
             SpeedMeter::formatSpeed(batch.speedBytesPerSec()), double(batch.transferredBytes()), batch.id(),
             UiText::text(u"liveParallelCurve"), QString(), QVariant::fromValue<QObject *>(targetRows)}};
}

QString ActiveTransfersModel::batchStatusLabel(transfer::MultiTargetSendStatus status) {
    using S = transfer::MultiTargetSendStatus;
    const AppLocalizations &texts = UiLanguage::texts();
    // There is no default case, so compilers that check enum switches can point out a status added
    // later. Rejected leaves the switch and shares the final return, which also covers a value
    // outside the enum.
    switch (status) {
    case S::waitingAccept:
        return texts.choose(u"Waiting for devices"_qs, u"等待设备确认"_qs);
    case S::transferring:
        return texts.choose(u"Sending in parallel"_qs, u"并行发送中"_qs);
    case S::completed:
        return texts.choose(u"All sends completed"_qs, u"全部发送完成"_qs);
    case S::partialFailure:
        return texts.choose(u"Some devices failed"_qs, u"部分设备失败"_qs);
    case S::failed:
        return texts.choose(u"Send failed"_qs, u"发送失败"_qs);
    case S::cancelled:
        return texts.choose(u"Cancelled"_qs, u"已取消"_qs);
    case S::rejected:
        break;
    }
    return texts.choose(u"Rejected"_qs, u"已被拒绝"_qs);
}

// Worded for a single target and apart from batchStatusLabel(), whose texts speak of several
// devices.
QString ActiveTransfersModel::targetStatusLabel(TransferStatus status) {
    const AppLocalizations &texts = UiLanguage::texts();
    switch (status) {
    case TransferStatus::waitingAccept:
        return texts.choose(u"Waiting"_qs, u"等待确认"_qs);
    case TransferStatus::transferring:
        return texts.choose(u"Sending"_qs, u"发送中"_qs);
    case TransferStatus::completed:
        return texts.choose(u"Completed"_qs, u"已完成"_qs);
    case TransferStatus::failed:
        return texts.choose(u"Failed"_qs, u"失败"_qs);
    case TransferStatus::cancelled:
        return texts.choose(u"Cancelled"_qs, u"已取消"_qs);
    case TransferStatus::rejected:
        break;
    }
    return texts.choose(u"Rejected"_qs, u"已拒绝"_qs);
}

QString ActiveTransfersModel::percent(double progress) {
    // `progress` is a fraction, not a percentage: 0.424 gives "42%", and 0.996 already gives
    // "100%" before everything has been sent.
    return QString::number(std::lround(progress * 100)) + u'%';
}

} // namespace ondrix::ui
