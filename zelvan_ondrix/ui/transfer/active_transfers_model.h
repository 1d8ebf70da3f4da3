#pragma once

#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/ui/common/keyed_list_model.h"

#include <QHash>
#include <QPointer>

namespace ondrix::ui {

// The cards under "Active transfers": one per multi-target batch, then one per running session that belongs
// to no batch. A progress tick of one session changes that card's row only.
class ActiveTransfersModel : public KeyedListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit ActiveTransfersModel(QObject *parent = nullptr);

    void refresh(const TransferCoordinator &coordinator);
    // Every running session as a card of its own, the targets of a batch included (the History tab's list).
    void refreshSessions(const TransferCoordinator &coordinator);
    // Cancels the session `sessionId` (a card's session, or one target of a batch).
    Q_INVOKABLE void cancel(const QString &sessionId);
    void setCoordinator(TransferCoordinator *coordinator) { m_coordinator = coordinator; }

    static QString batchStatusLabel(transfer::MultiTargetSendStatus status);
    static QString targetStatusLabel(transfer::TransferStatus status);
    // A whole percentage, halves away from zero.
    static QString percent(double progress);

private:
    Row sessionRow(const transfer::TransferSession &session) const;
    Row batchRow(const transfer::MultiTargetSendBatch &batch);
    // The target rows of the batch `id`: one list for the card's whole life, so that a progress tick changes
    // rows in it rather than making new rows (and new buttons) for every target.
    KeyedListModel *targetsOf(const QString &id);
    void dropTargetsExcept(const QSet<QString> &batchIds);

    QPointer<TransferCoordinator> m_coordinator;
    QHash<QString, KeyedListModel *> m_targets;
};

} // namespace ondrix::ui
