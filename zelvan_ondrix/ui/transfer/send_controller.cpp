/*
 * Starts sends of the staged items and keeps two sets of peer keys: the picked ones and those a
 * send is running to. Both kinds of send take the same path: mark the keys busy, await the
 * coordinator, release the keys, then report by signal. The entry points return without waiting
 * for the result, and the coroutines check that the controller still exists before they touch it
 * again. prune() has to be called when the peers or the staged items change, so that the selection
 * matches them.
 */
#include "zelvan_ondrix/ui/transfer/send_controller.h"

#include "zelvan/core/error_text.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/ui/common/display_texts.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_ondrix/ui/common/screens_log.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"

namespace ondrix::ui {

using transfer::MultiTargetSendStatus;
using transfer::PeerDevice;
using transfer::TransferSession;

SendController::SendController(QObject *parent)
    : QObject(parent) {}

void SendController::setCoordinator(TransferCoordinator *coordinator) {
    m_coordinator = coordinator;
}

QString SendController::selectionLine() const {
    if (!m_multiSelect)
        return UiText::text(u"multiExplain");
    return UiLanguage::texts()
        .choose(u"%1 selected; tap devices to add or remove them."_qs,
                u"已选择 %1 台设备；点选设备可加入或移除。"_qs)
        .arg(m_selected.size());
}

QString SendController::sendParallelLabel() const {
    return UiLanguage::texts()
        .choose(u"Send in parallel (%1)"_qs, u"并行发送（%1）"_qs)
        .arg(m_selected.size());
}

// Goes through the coordinator's peers rather than the selection, so the result has their order,
// and a picked key that is no longer listed yields nothing.
QList<PeerDevice> SendController::selectedPeers() const {
    QList<PeerDevice> peers;
    if (m_coordinator) {
        for (const PeerDevice &peer : m_coordinator->peers()) {
            if (m_selected.contains(transfer::multiTargetKeyForPeer(peer)))
                peers << peer;
        }
    }
    return peers;
}

// A busy peer or a key that is not listed is passed over silently. The key is looked up at the
// time of the call, so an answer to pinRequested() is sent to the peer as it is listed then.
void SendController::sendToPeer(const QString &key, const QString &pin) {
    if (!m_coordinator || m_busy.contains(key))
        return;
    for (const PeerDevice &peer : m_coordinator->peers()) {
        if (transfer::multiTargetKeyForPeer(peer) == key) {
            [[maybe_unused]] const QCoro::Task<> running =
                sendTask(peer, pin.isEmpty() ? std::nullopt : std::optional<QString>(pin));
            // Leaves the loop as soon as the send has started, so at most one peer is sent to per
            // call.
            return;
        }
    }
}

// The peer and PIN are taken by value, since the coroutine goes on after sendToPeer() has returned
// and its loop variable is gone.
QCoro::Task<> SendController::sendTask(PeerDevice peer, std::optional<QString> pin) {
    const QPointer<SendController> self(this);
    const QString key = transfer::multiTargetKeyForPeer(peer);
    // Marked before the first suspension, so a second tap that arrives while the send runs already
    // finds the peer busy.
    m_busy.insert(key);
    Q_EMIT changed();
    const AppLocalizations &texts = UiLanguage::texts();
    std::optional<QString> message;
    bool pinWanted = false;
    try {
        // A send can go wrong in two ways: by an exception, or by returning a session that did not
        // complete, which outcomeText() puts into words.
        const TransferSession session = co_await m_coordinator->sendStagedToPeer(peer, pin);
        message = outcomeText(session);
    } catch (const transfer::TransferAuthException &) {
        // Only noted here; the signal waits until the key has been released. This handler has to
        // precede the catch-all, which would otherwise turn the PIN request into an error toast.
        pinWanted = true;
    } catch (...) {
        qCDebug(lcUi) << "sending failed:" << zelvanErrorText(std::current_exception());
        message = humanTransferError(texts, std::current_exception());
    }
    if (!self)
        co_return;
    // Released before pinRequested(), because sendToPeer() ignores busy peers and would drop an
    // answer given directly from the signal.
    m_busy.remove(key);
    Q_EMIT changed();
    if (pinWanted)
        Q_EMIT pinRequested(key, peer.alias());
    else if (message)
        Q_EMIT toast(*message);
}

QString SendController::outcomeText(const TransferSession &session) {
    const AppLocalizations &texts = UiLanguage::texts();
    if (session.status() == transfer::TransferStatus::completed)
        return texts.choose(u"Sent"_qs, u"发送完成"_qs);
    return humanTransferError(texts, reportedFailure(session).orText(transferStatusName(session.status())));
}

void SendController::toggleMultiSelect() {
    m_multiSelect = !m_multiSelect;
    // Leaving the mode forgets the picks, so the next time starts with an empty selection.
    if (!m_multiSelect)
        m_selected.clear();
    Q_EMIT changed();
}

void SendController::toggleSelection(const QString &key) {
    // remove() tells whether the key was there, so a single call both deselects and detects that
    // the key has to be added.
    if (!m_selected.remove(key))
        m_selected.insert(key);
    Q_EMIT changed();
}

void SendController::prune() {
    if (!m_coordinator)
        return;
    QSet<QString> listed;
    for (const PeerDevice &peer : m_coordinator->peers())
        listed.insert(transfer::multiTargetKeyForPeer(peer));
    // Comparing sizes is enough to notice a change, since the intersection can only shrink the
    // set: three picks with one peer gone leave two. One signal then covers both the selection and
    // the mode.
    const qsizetype before = m_selected.size();
    const bool wasMulti = m_multiSelect;
    m_selected.intersect(listed);
    if (m_coordinator->stagedItems().isEmpty() && m_multiSelect) {
        m_multiSelect = false;
        m_selected.clear();
    }
    if (m_selected.size() != before || wasMulti != m_multiSelect)
        Q_EMIT changed();
}

// Nothing picked brings a hint, whereas picks that are all busy are dropped without a word. With A
// and B picked and A busy, the batch goes to B alone.
void SendController::sendToSelected() {
    QList<PeerDevice> peers = selectedPeers();
    if (peers.isEmpty()) {
        Q_EMIT toast(UiLanguage::texts().choose(u"Select a device first"_qs, u"请先选择设备"_qs));
        return;
    }
    // A device that a send is still running to gets nothing twice (a second press of the button).
    peers.removeIf([this](const PeerDevice &peer) { return isBusy(transfer::multiTargetKeyForPeer(peer)); });
    if (!peers.isEmpty()) [[maybe_unused]]
        const QCoro::Task<> running = sendSelectedTask(peers);
}

QCoro::Task<> SendController::sendSelectedTask(QList<PeerDevice> peers) {
    const QPointer<SendController> self(this);
    // Collected once up front, so that exactly the keys marked busy here are released after the
    // send, even if the selection or the peer list has changed meanwhile.
    QStringList keys;
    for (const PeerDevice &peer : peers)
        keys << transfer::multiTargetKeyForPeer(peer);
    for (const QString &key : keys)
        m_busy.insert(key);
    Q_EMIT changed();
    std::optional<transfer::MultiTargetSendBatch> batch;
    std::optional<QString> failure;
    try {
        batch = co_await m_coordinator->sendStagedToPeers(peers);
    } catch (...) {
        qCDebug(lcUi) << "sending to several devices failed:" << zelvanErrorText(std::current_exception());
        failure = humanTransferError(UiLanguage::texts(), std::current_exception());
    }
    if (!self)
        co_return;
    for (const QString &key : keys)
        m_busy.remove(key);
    Q_EMIT changed();
    // One of the two is set by now: the batch if the call returned, the failure if it threw. A
    // returned batch may still have failed, which finishBatch() sorts out.
    if (batch)
        finishBatch(*batch);
    else
        Q_EMIT toast(*failure);
}

// Decides both the message and what stays selected. Completed clears the selection and partial
// failure rebuilds it, while the remaining outcomes leave it as it is, so the same devices can be
// tried again.
void SendController::finishBatch(const transfer::MultiTargetSendBatch &batch) {
    const AppLocalizations &texts = UiLanguage::texts();
    const qsizetype targets = batch.targets().size();
    switch (batch.status()) {
    case MultiTargetSendStatus::completed:
        m_multiSelect = false;
        m_selected.clear();
        Q_EMIT changed();
        Q_EMIT toast(texts.choose(u"Parallel send completed to %1 devices"_qs, u"已并行发送到 %1 台设备"_qs)
                         .arg(targets));
        return;
    case MultiTargetSendStatus::partialFailure: {
        // The failed devices stay selected, so that the next press retries exactly them.
        m_selected.clear();
        for (const PeerDevice &target : batch.targets()) {
            const QString key = transfer::multiTargetKeyForPeer(target);
            const TransferSession *session = batch.sessionsByTarget().find(key);
            // Whatever did not complete counts, a target without a session included: with A
            // completed, B failed and C never given a session, B and C are selected.
            if (!session || session->status() != transfer::TransferStatus::completed)
                m_selected.insert(key);
        }
        // Set again because the mode may have been left while the send was running, and the
        // devices selected here need it.
        m_multiSelect = true;
        Q_EMIT changed();
        Q_EMIT toast(texts
                         .choose(u"%1/%2 devices succeeded; failed devices stay selected"_qs,
                                 u"%1/%2 台发送成功，失败设备已保留供重试"_qs)
                         .arg(batch.completedTargetCount())
                         .arg(targets));
        return;
    }
    case MultiTargetSendStatus::cancelled:
        Q_EMIT toast(texts.choose(u"Parallel send cancelled"_qs, u"并行发送已取消"_qs));
        return;
    case MultiTargetSendStatus::rejected:
        Q_EMIT toast(humanTransferError(texts, TransferErrorKind::rejected));
        return;
    default:
        break;
    }
    // A failed target's session carries the error's text and kind.
    ReportedFailure firstError;
    // One error stands for the whole batch, the first in the batch's own order. If its target has
    // no session, the recorded text is used without a kind; with no recorded errors, an empty
    // failure is passed on.
    if (!batch.errorsByTarget().isEmpty()) {
        const auto &[key, text] = *batch.errorsByTarget().begin();
        const transfer::TransferSession *session = batch.sessionsByTarget().find(key);
        firstError = session ? reportedFailure(*session) : ReportedFailure{text};
    }
    Q_EMIT toast(humanTransferError(texts, firstError));
}

} // namespace ondrix::ui
