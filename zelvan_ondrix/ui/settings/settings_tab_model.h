#pragma once

#include "zelvan_ondrix/ui/common/coordinator_view_model.h"
#include "zelvan_ondrix/ui/common/keyed_list_model.h"

#include <QCoro/QCoroTask>
#include <QVariant>
#include <QVariantList>

namespace ondrix::ui {

// The Settings tab's view-model: the transfer settings as the rows show them, the own fingerprint and the
// trusted devices. Every change goes to the coordinator as a copy of its settings as they are at that
// moment, changed in the one field the row is about, so that a change made elsewhere meanwhile stays.
class SettingsTabModel : public CoordinatorViewModel {
    Q_OBJECT
    QML_ELEMENT
    // The alias, or the host name while the alias is empty.
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY changed)
    // The save folder, or the default one while the setting is empty.
    Q_PROPERTY(QString saveFolder READ saveFolder NOTIFY changed)
    // "off", "trustedOnly" or "all", and the choices [{value, label}] of the policy row.
    Q_PROPERTY(QString autoAcceptMode READ autoAcceptMode NOTIFY changed)
    Q_PROPERTY(QVariantList autoAcceptOptions READ autoAcceptOptions CONSTANT)
    Q_PROPERTY(bool requirePin READ requirePin NOTIFY changed)
    Q_PROPERTY(bool localSendCompat READ localSendCompat NOTIFY changed)
    // The first 16 characters of the own fingerprint; empty while the device has none.
    Q_PROPERTY(QString fingerprint READ fingerprint NOTIFY changed)
    Q_PROPERTY(bool canCopyFingerprint READ canCopyFingerprint NOTIFY changed)
    // One row per trusted fingerprint, in the order they were trusted: key = the whole fingerprint,
    // title = the stored alias or "Trusted device", subtitle = the fingerprint's first 24 characters.
    Q_PROPERTY(ondrix::ui::KeyedListModel *trusted READ trusted CONSTANT)
    // "zh" or "en", for the pages that take the language by name.
    Q_PROPERTY(QString language READ language CONSTANT)
    // The configurations of the feedback and update rows, made anew on each read.
    Q_PROPERTY(QVariant feedbackConfig READ feedbackConfig NOTIFY coordinatorChanged)
    Q_PROPERTY(QVariant updateConfig READ updateConfig CONSTANT)

public:
    static constexpr int minimumPinLength = 4;

    explicit SettingsTabModel(QObject *parent = nullptr);

    const QString &deviceName() const { return m_deviceName; }
    const QString &saveFolder() const { return m_saveFolder; }
    const QString &autoAcceptMode() const { return m_autoAcceptMode; }
    QVariantList autoAcceptOptions() const;
    bool requirePin() const { return m_requirePin; }
    bool localSendCompat() const { return m_localSendCompat; }
    QString fingerprint() const;
    bool canCopyFingerprint() const { return !m_fingerprint.isEmpty(); }
    KeyedListModel *trusted() { return &m_trusted; }
    QString language() const;
    QVariant feedbackConfig() const;
    QVariant updateConfig() const;

    // The name prompt's check: the refusal text, or empty when the name may be stored.
    Q_INVOKABLE QString checkName(const QString &name) const;
    Q_INVOKABLE void saveName(const QString &name);
    // The native folder dialog; a chosen folder becomes the save folder.
    Q_INVOKABLE void pickSaveFolder();
    Q_INVOKABLE void setAutoAcceptMode(const QString &mode);
    // Turning the PIN on while no PIN is set asks for one first (`pinPromptRequested`), so that the server
    // never asks senders for a PIN nobody knows; the switch stays off until a PIN is saved.
    Q_INVOKABLE void setRequirePin(bool on);
    // The current PIN, for the prompt that changes it; the prompt shows it hidden.
    Q_INVOKABLE QString currentPin() const;
    Q_INVOKABLE QString checkPin(const QString &pin) const;
    // Stores the trimmed PIN; with `requireIt`, also turns the PIN requirement on.
    Q_INVOKABLE void savePin(const QString &pin, bool requireIt);
    Q_INVOKABLE void setLocalSendCompat(bool on);
    // The whole fingerprint to the clipboard, and its toast.
    Q_INVOKABLE void copyFingerprint();
    Q_INVOKABLE void removeTrusted(const QString &fingerprint);

Q_SIGNALS:
    void changed();
    void toast(const QString &message);
    // `enabling`: the prompt is the first step of turning the PIN requirement on.
    void pinPromptRequested(bool enabling);

protected:
    void refresh() override;

private:
    void update(const transfer::TransferSettings::Changes &changes);
    QCoro::Task<> pickSaveFolderTask();

    KeyedListModel m_trusted;
    QString m_deviceName, m_saveFolder, m_autoAcceptMode, m_fingerprint;
    bool m_requirePin = false;
    bool m_localSendCompat = true;
};

} // namespace ondrix::ui
