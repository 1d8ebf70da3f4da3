/*
 * Shows the coordinator's transfer settings and sends edits back to it. refresh() copies the
 * settings into fields that the getters return, while most setters validate their input and pass a
 * partial change to update(), which merges it into the current settings and stores them in the
 * background. Setters never write the displayed fields themselves; only refresh() does. Turning
 * the PIN on without having one is split in two: setRequirePin() emits a prompt request, and
 * savePin() can then store the PIN and the requirement together.
 */
#include "zelvan_ondrix/ui/settings/settings_tab_model.h"

#include "zelvan_ondrix/app/detached_task.h"
#include "zelvan_ondrix/config/service_configs.h"
#include "zelvan_ondrix/services/host_services.h"
#include "zelvan_ondrix/ui/common/desktop_services.h"
#include "zelvan_ondrix/ui/common/display_texts.h"
#include "zelvan_ondrix/ui/common/interface_language.h"

#include <QPointer>

namespace ondrix::ui {

using transfer::AutoAcceptMode;
using transfer::TransferSettings;

namespace {

// The order matters: refresh() supplies each row's values in this same order.
const QList<QByteArray> trustedRoles{"title", "subtitle"};

constexpr qsizetype trustedSubtitleLength = 24;

// The fingerprint the device is known by: its certificate's, else the one it announces, else none.
QString ownFingerprint(const TransferCoordinator &coordinator) {
    if (coordinator.tlsIdentity())
        return coordinator.tlsIdentity()->fingerprint();
    if (coordinator.selfDevice())
        return coordinator.selfDevice()->fingerprint();
    return {};
}

} // namespace

SettingsTabModel::SettingsTabModel(QObject *parent)
    : CoordinatorViewModel(parent)
    , m_trusted(trustedRoles) {}

void SettingsTabModel::refresh() {
    // Without a coordinator the last shown values stay and no signal is sent.
    if (!coordinator())
        return;
    const TransferCoordinator &source = *coordinator();
    const TransferSettings &settings = source.settings();
    m_deviceName = source.deviceAlias();
    m_saveFolder = settings.saveDir().isEmpty() ? source.services().defaultSaveDir() : settings.saveDir();
    m_autoAcceptMode = transfer::enumName(settings.autoAcceptMode());
    m_requirePin = settings.requirePin();
    m_localSendCompat = settings.enableLocalSendCompat();
    m_fingerprint = ownFingerprint(source);

    QList<KeyedListModel::Row> rows;
    for (const QString &trusted : settings.trustedFingerprints()) {
        const QString *alias = settings.trustedAliases().find(trusted);
        // A device trusted without a name would otherwise be a blank row.
        const QString title = alias && !alias->isEmpty() ? *alias : UiText::text(u"trustedDevice");
        // The whole fingerprint is the row's key; only the visible subtitle is cut to 24
        // characters. A shorter fingerprint is shown in full.
        rows.append({trusted, {title, trusted.left(trustedSubtitleLength)}});
    }
    m_trusted.update(std::move(rows));
    Q_EMIT changed();
}

QVariantList SettingsTabModel::autoAcceptOptions() const {
    // The values are enum names, the same form that refresh() stores as the current mode and
    // setAutoAcceptMode() parses back.
    const auto option = [](AutoAcceptMode mode, QStringView label) {
        return QVariantMap{{u"value"_qs, transfer::enumName(mode)}, {u"label"_qs, UiText::text(label)}};
    };
    return {option(AutoAcceptMode::off, u"askEveryTime"), option(AutoAcceptMode::trustedOnly, u"trustedOnly"),
            option(AutoAcceptMode::all, u"acceptAll")};
}

QString SettingsTabModel::fingerprint() const {
    // Shortened only for display; m_fingerprint keeps the full value that copyFingerprint() puts
    // on the clipboard.
    return shortFingerprint(m_fingerprint);
}

QString SettingsTabModel::language() const {
    return UiLanguage::texts().localeName();
}

QVariant SettingsTabModel::feedbackConfig() const {
    return coordinator() ? QVariant::fromValue(ondrix::feedbackConfig(coordinator()->services()))
                         : QVariant();
}

QVariant SettingsTabModel::updateConfig() const {
    return QVariant::fromValue(ondrix::updateConfig());
}

void SettingsTabModel::update(const TransferSettings::Changes &changes) {
    if (!coordinator())
        return;
    // Failures are not shown on this tab; the coordinator keeps the new settings in memory either way.
    detach(coordinator()->updateSettings(coordinator()->settings().copyWith(changes)),
           "storing the settings");
}

QString SettingsTabModel::checkName(const QString &name) const {
    return name.trimmed().isEmpty() ? UiText::text(u"nameEmpty") : QString();
}

void SettingsTabModel::saveName(const QString &name) {
    // Applies the prompt's check again, so a name of blanks is dropped even if the caller did not
    // check it. " Desk " is stored as "Desk".
    if (checkName(name).isEmpty())
        update({.alias = name.trimmed()});
}

void SettingsTabModel::pickSaveFolder() {
    // QCoro starts the task at once and lets it run on after its Task object is gone, so the
    // handle can be dropped here.
    [[maybe_unused]] const QCoro::Task<> running = pickSaveFolderTask();
}

QCoro::Task<> SettingsTabModel::pickSaveFolderTask() {
    // The dialog may outlive this model, so the guard is tested after the wait and before any
    // member is used. A cancelled dialog or an empty path changes nothing.
    const QPointer<SettingsTabModel> self(this);
    const std::optional<QString> folder = co_await DesktopServices::current().pickFolder();
    if (self && folder && !folder->isEmpty())
        update({.saveDir = *folder});
}

void SettingsTabModel::setAutoAcceptMode(const QString &mode) {
    // A name that matches no mode is ignored, leaving the setting as it was.
    if (const std::optional<AutoAcceptMode> chosen = transfer::enumFromName<AutoAcceptMode>(mode))
        update({.autoAcceptMode = *chosen});
}

void SettingsTabModel::setRequirePin(bool on) {
    if (!coordinator())
        return;
    // A PIN of blanks counts as none. Turning the requirement off never reaches the prompt.
    if (on && coordinator()->settings().pin().trimmed().isEmpty()) {
        Q_EMIT pinPromptRequested(true);
        return;
    }
    update({.requirePin = on});
}

QString SettingsTabModel::currentPin() const {
    return coordinator() ? coordinator()->settings().pin() : QString();
}

QString SettingsTabModel::checkPin(const QString &pin) const {
    // Counts after trimming, as savePin() stores the trimmed text: " 123 " has 3 characters and is
    // refused, "1234" passes.
    return characterCount(pin.trimmed()) < minimumPinLength ? UiText::text(u"pinTooShort") : QString();
}

void SettingsTabModel::savePin(const QString &pin, bool requireIt) {
    if (!checkPin(pin).isEmpty())
        return;
    // Both fields travel in one change, so the requirement is not turned on by a separate update
    // without its PIN. With requireIt false the requirement keeps its present state.
    TransferSettings::Changes changes{.pin = pin.trimmed()};
    if (requireIt)
        changes.requirePin = true;
    update(changes);
}

void SettingsTabModel::setLocalSendCompat(bool on) {
    update({.enableLocalSendCompat = on});
}

void SettingsTabModel::copyFingerprint() {
    // With no fingerprint the clipboard is left alone and no toast claims a copy.
    if (m_fingerprint.isEmpty())
        return;
    DesktopServices::current().setClipboardText(m_fingerprint);
    Q_EMIT toast(UiText::text(u"fingerprintCopied"));
}

void SettingsTabModel::removeTrusted(const QString &fingerprint) {
    // Expects the full fingerprint, as held in the row's key, not the shortened subtitle.
    if (coordinator())
        detach(coordinator()->removeTrustedFingerprint(fingerprint), "removing a trusted device");
}

} // namespace ondrix::ui
