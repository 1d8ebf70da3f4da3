#pragma once

#include "zelvan_ondrix/ui/common/coordinator_view_model.h"
#include "zelvan_ondrix/ui/common/keyed_list_model.h"

#include <QCoro/QCoroTask>

namespace ondrix::ui {

class ActiveTransfersModel;
class SendController;

// The Transfer tab's view-model: the own device panel, the staged items, the nearby peers, and every
// action of the tab that stages items or finds peers. Sending is `sending`'s job, the cards `transfers`'.
// What the tab must show in an overlay (a prompt, a sheet, a toast) it asks for with a signal.
class TransferTabModel : public CoordinatorViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString fingerprintTag READ fingerprintTag NOTIFY changed)
    Q_PROPERTY(QString autoAcceptTag READ autoAcceptTag NOTIFY changed)
    Q_PROPERTY(bool online READ online NOTIFY changed)
    // The own pairing link, its address line and fingerprint line; empty until the engine has started.
    Q_PROPERTY(QString pairingLink READ pairingLink NOTIFY changed)
    Q_PROPERTY(QString ownAddress READ ownAddress NOTIFY changed)
    Q_PROPERTY(QString ownFingerprintLine READ ownFingerprintLine NOTIFY changed)
    Q_PROPERTY(QString stagedSummary READ stagedSummary NOTIFY changed)
    Q_PROPERTY(QString moreStaged READ moreStaged NOTIFY changed)
    Q_PROPERTY(QString stagingHint READ stagingHint NOTIFY changed)
    Q_PROPERTY(bool hasStaged READ hasStaged NOTIFY changed)
    Q_PROPERTY(ondrix::ui::KeyedListModel *staged READ staged CONSTANT)
    Q_PROPERTY(ondrix::ui::KeyedListModel *peers READ peers CONSTANT)
    Q_PROPERTY(ondrix::ui::SendController *sending READ sending CONSTANT)
    Q_PROPERTY(ondrix::ui::ActiveTransfersModel *transfers READ transfers CONSTANT)

public:
    static constexpr int shownStaged = 5;

    explicit TransferTabModel(QObject *parent = nullptr);
    ~TransferTabModel() override;

    const QString &title() const { return m_title; }
    const QString &subtitle() const { return m_subtitle; }
    const QString &fingerprintTag() const { return m_fingerprintTag; }
    const QString &autoAcceptTag() const { return m_autoAcceptTag; }
    bool online() const { return !m_pairingLink.isEmpty(); }
    const QString &pairingLink() const { return m_pairingLink; }
    const QString &ownAddress() const { return m_ownAddress; }
    const QString &ownFingerprintLine() const { return m_ownFingerprintLine; }
    const QString &stagedSummary() const { return m_stagedSummary; }
    const QString &moreStaged() const { return m_moreStaged; }
    QString stagingHint() const;
    bool hasStaged() const { return m_hasStaged; }
    KeyedListModel *staged() { return &m_staged; }
    KeyedListModel *peers() { return &m_peers; }
    SendController *sending() { return m_sending; }
    ActiveTransfersModel *transfers() { return m_transfers; }

    Q_INVOKABLE void removeStaged(const QString &id);
    Q_INVOKABLE void clearStaged();
    Q_INVOKABLE void refreshDiscovery();
    Q_INVOKABLE void pickFiles();
    Q_INVOKABLE void pickFolder();
    Q_INVOKABLE void stageClipboard();
    // The text prompt's check: the refusal text, or empty when the text may be staged.
    Q_INVOKABLE QString checkText(const QString &text) const;
    // Stages the trimmed text; with a peer key, then sends everything staged to that peer.
    Q_INVOKABLE void stageText(const QString &text, const QString &thenSendTo = {});
    Q_INVOKABLE void connectTo(const QString &text);
    Q_INVOKABLE void scanQr();
    Q_INVOKABLE void copyText(const QString &text);
    // A tap on a peer row: the actions sheet when nothing is staged, a selection change in multi-select
    // mode, else a send of everything staged to that peer.
    Q_INVOKABLE void tapPeer(const QString &key);
    // The chosen row of a peer's actions sheet: "files", "clipboard", "text" or "trust".
    Q_INVOKABLE void peerAction(const QString &key, const QString &action);

Q_SIGNALS:
    void changed();
    void toast(const QString &message);
    void peerActionsRequested(const QString &key, const QString &alias, bool trusted);
    // The peer actions sheet's "text": the prompt, whose text is then sent to the peer.
    void textPromptRequested(const QString &thenSendTo);
    void webDropLinkFound(const QString &link);

protected:
    void refresh() override;

private:
    void refreshOwnDevice();
    void refreshStaged();
    void refreshPeers();
    std::optional<transfer::PeerDevice> peerByKey(const QString &key) const;
    // Stages the picked files, then shows how many were staged and, with a peer key, sends to that peer.
    QCoro::Task<> pickFilesTask(QString thenSendTo);
    QCoro::Task<> pickFolderTask();
    QCoro::Task<> connectTask(QString text);
    QCoro::Task<> scanTask();
    QCoro::Task<> trustTask(transfer::PeerDevice peer);
    void sendIfStaged(const QString &key);

    KeyedListModel m_staged;
    KeyedListModel m_peers;
    SendController *m_sending;
    ActiveTransfersModel *m_transfers;
    QList<transfer::TransferFileMeta> m_lastStaged;
    QString m_title, m_subtitle, m_fingerprintTag, m_autoAcceptTag, m_pairingLink, m_ownAddress,
        m_ownFingerprintLine, m_stagedSummary, m_moreStaged;
    bool m_hasStaged = false;
};

} // namespace ondrix::ui
