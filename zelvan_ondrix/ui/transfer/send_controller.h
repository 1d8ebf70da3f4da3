#pragma once

#include "zelvan_ondrix/app/transfer_coordinator.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace ondrix::ui {

// Sends what is staged: to one peer (asking for the PIN when the receiver wants one, again after a refused
// one), or to the peers picked in multi-select mode, in parallel. A peer that a send is running to is busy:
// another tap on it, or another press of "Send in parallel", starts nothing for it.
class SendController : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool multiSelect READ multiSelect NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(QString selectionLine READ selectionLine NOTIFY changed)
    Q_PROPERTY(QString sendParallelLabel READ sendParallelLabel NOTIFY changed)

public:
    explicit SendController(QObject *parent = nullptr);

    void setCoordinator(TransferCoordinator *coordinator);
    bool multiSelect() const { return m_multiSelect; }
    int selectedCount() const { return int(m_selected.size()); }
    QString selectionLine() const;
    QString sendParallelLabel() const;
    bool isSelected(const QString &key) const { return m_selected.contains(key); }
    bool isBusy(const QString &key) const { return m_busy.contains(key); }
    QList<transfer::PeerDevice> selectedPeers() const;

    // `pin` empty: none given.
    Q_INVOKABLE void sendToPeer(const QString &key, const QString &pin = {});
    Q_INVOKABLE void toggleMultiSelect();
    Q_INVOKABLE void toggleSelection(const QString &key);
    Q_INVOKABLE void sendToSelected();
    // Drops selected peers that left the list, and leaves multi-select mode when nothing is staged.
    void prune();

    // "Sent", or the classified text of what went wrong.
    static QString outcomeText(const transfer::TransferSession &session);

Q_SIGNALS:
    void changed();
    void toast(const QString &message);
    // The receiver wants a PIN, or refused the one given; answered with sendToPeer(key, pin).
    void pinRequested(const QString &key, const QString &alias);

private:
    QCoro::Task<> sendTask(transfer::PeerDevice peer, std::optional<QString> pin);
    QCoro::Task<> sendSelectedTask(QList<transfer::PeerDevice> peers);
    void finishBatch(const transfer::MultiTargetSendBatch &batch);

    QPointer<TransferCoordinator> m_coordinator;
    bool m_multiSelect = false;
    QSet<QString> m_selected;
    QSet<QString> m_busy;
};

} // namespace ondrix::ui
