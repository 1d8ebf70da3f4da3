/*
 * Turns the state of the transfer coordinator into texts and list rows, and turns taps and dialogs
 * into coordinator calls. A refresh reads in one direction: own device, staged items, then peers,
 * because the peer rows depend on whether something is staged. The actions run as coroutines that
 * outlive the call that started them, so after each wait they check that the model, and where they
 * use it the coordinator, still exists. Peers travel as string keys, looked up again on use.
 * Failures are logged and do not reach the caller.
 */
#include "zelvan_ondrix/ui/transfer/transfer_tab_model.h"

#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/l10n/peer_text.h"
#include "zelvan_ondrix/ui/common/desktop_services.h"
#include "zelvan_ondrix/ui/common/display_texts.h"
#include "zelvan_ondrix/ui/common/file_type_icon.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_ondrix/ui/common/screens_log.h"
#include "zelvan_ondrix/ui/common/staging_report.h"
#include "zelvan_ondrix/ui/transfer/active_transfers_model.h"
#include "zelvan_ondrix/ui/transfer/send_controller.h"
#include "zelvan_scan/zelvan_scan.h"
#include "zelvan_transfer/core/pairing/share_target.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"

namespace ondrix::ui {

using transfer::PeerDevice;
using transfer::SpeedMeter;

namespace {

// The names stand in the order in which refreshStaged fills a row's values; change both together.
const QList<QByteArray> stagedRoles{"icon", "name", "size"};
// Same order as the values that refreshPeers appends for each peer.
const QList<QByteArray> peerRoles{"icon", "alias", "subtitle", "trusted",
                                  "kind", "https", "selected", "busy"};

QString peerGlyph(transfer::DeviceType type) {
    switch (type) {
    case transfer::DeviceType::mobile:
        return u"\u260E"_qs;
    case transfer::DeviceType::web:
        return u"\u2609"_qs;
    default:
        break;
    }
    return u"\u2328"_qs;
}

} // namespace

// Both child models have this object as QObject parent, which deletes them, so the raw pointers
// need no cleanup.
TransferTabModel::TransferTabModel(QObject *parent)
    : CoordinatorViewModel(parent)
    , m_staged(stagedRoles)
    , m_peers(peerRoles)
    , m_sending(new SendController(this))
    , m_transfers(new ActiveTransfersModel(this)) {
    connect(m_sending, &SendController::toast, this, &TransferTabModel::toast);
    // Multi-select, selection and busy state live in the send controller, yet they show in the
    // peer rows and in stagingHint. A change there therefore rebuilds the rows first and then
    // notifies the bindings.
    connect(m_sending, &SendController::changed, this, [this] {
        refreshPeers();
        Q_EMIT changed();
    });
}

TransferTabModel::~TransferTabModel() = default;

void TransferTabModel::refresh() {
    // The children receive the coordinator even when it is null, so this must come before the
    // early return.
    m_sending->setCoordinator(coordinator());
    m_transfers->setCoordinator(coordinator());
    if (!coordinator())
        return;
    m_sending->prune();
    refreshOwnDevice();
    // Must run before refreshPeers, which reads the m_hasStaged set here.
    refreshStaged();
    refreshPeers();
    m_transfers->refresh(*coordinator());
    Q_EMIT changed();
}

// Expects a coordinator, which refresh has checked; it is dereferenced here without a test.
void TransferTabModel::refreshOwnDevice() {
    const TransferCoordinator &source = *coordinator();
    const AppLocalizations &texts = UiLanguage::texts();
    const transfer::TransferSettings &settings = source.settings();
    m_title = settings.alias().isEmpty() ? source.hostName() : settings.alias();
    const std::optional<PeerDevice> &self = source.selfDevice();
    // An address is shown as online only when the own device is known and there is a LAN address.
    // Otherwise a start error wins, and the plain offline text is left for the case without one.
    if (self && !source.lanAddresses().isEmpty()) {
        m_subtitle = texts.choose(u"%1:%2 · online on LAN"_qs, u"%1:%2 · 局域网在线"_qs)
                         .arg(self->ip())
                         .arg(self->port());
    } else if (!source.startError()) {
        m_subtitle = offlineNetworkText(texts);
    } else {
        // The branch above took the case without an error, so there is one to dereference here.
        m_subtitle = humanTransferError(texts, *source.startError());
    }
    m_fingerprintTag = self ? shortFingerprint(self->fingerprint())
                            : texts.choose(u"Generating fingerprint"_qs, u"指纹生成中"_qs);
    // There is no default branch, so a compiler can warn when a new mode is added; until it is
    // handled, the tag would keep its previous text.
    switch (settings.autoAcceptMode()) {
    case transfer::AutoAcceptMode::off:
        m_autoAcceptTag = texts.choose(u"Ask every time"_qs, u"每次询问"_qs);
        break;
    case transfer::AutoAcceptMode::trustedOnly:
        m_autoAcceptTag = texts.choose(u"Auto-accept trusted"_qs, u"信任设备自动接收"_qs);
        break;
    case transfer::AutoAcceptMode::all:
        m_autoAcceptTag = texts.choose(u"Accept all automatically"_qs, u"全部自动接收"_qs);
        break;
    }
    // The link, address and fingerprint line are filled or emptied together, since the tab shows
    // them as one panel.
    if (self) {
        // The PIN rides in the link only while one is required, so that a scanning peer need not ask for it.
        m_pairingLink = transfer::encodePairUri(
            *self, settings.requirePin() ? std::optional<QString>(settings.pin()) : std::nullopt);
        m_ownAddress = u"%1:%2"_qs.arg(self->ip()).arg(self->port());
        m_ownFingerprintLine =
            texts.choose(u"TLS fingerprint %1"_qs, u"TLS 指纹 %1"_qs).arg(self->fingerprint());
    } else {
        // online() tests only whether this link is empty, so clearing it also switches the tab to
        // offline.
        m_pairingLink.clear();
        m_ownAddress.clear();
        m_ownFingerprintLine.clear();
    }
}

void TransferTabModel::refreshStaged() {
    const QList<transfer::TransferFileMeta> &items = coordinator()->stagedItems();
    // The staged list changes rarely; progress ticks leave it shared with the copy of the last refresh.
    if (items.isSharedWith(m_lastStaged) && !m_lastStaged.isEmpty())
        return;
    // Keeping this copy is what makes the sharing test work: while it holds the same data, a write
    // to the coordinator's list has to detach into new storage, and the next refresh sees two
    // different blocks.
    m_lastStaged = items;
    const AppLocalizations &texts = UiLanguage::texts();
    qint64 total = 0;
    QList<KeyedListModel::Row> rows;
    // The loop visits every item although the rows stop at shownStaged, because the total must
    // cover them all. With 7 items there are 5 rows, while the summary and m_moreStaged both speak
    // of 7.
    for (const transfer::TransferFileMeta &item : items) {
        total += item.size();
        if (rows.size() < shownStaged)
            rows.append({item.id(),
                         {fileTypeGlyph(fileTypeIcon(item.fileName(), item.fileType())), item.fileName(),
                          SpeedMeter::formatBytes(item.size())}});
    }
    m_staged.update(std::move(rows));
    m_hasStaged = !items.isEmpty();
    m_stagedSummary = m_hasStaged ? itemsWithSize(int(items.size()), total, u"项"_qs) : QString();
    m_moreStaged = items.size() > shownStaged
                       ? texts.choose(u"and %1 items total"_qs, u"等 %1 个项目"_qs).arg(items.size())
                       : QString();
}

// Computed on each read rather than stored; the constructor's lambda emits changed() when the mode
// switches, which makes bindings read it again.
QString TransferTabModel::stagingHint() const {
    const AppLocalizations &texts = UiLanguage::texts();
    if (m_sending->multiSelect())
        return texts.choose(u"Tap targets in multi-select mode, then press “Send in parallel”"_qs,
                            u"在多选模式中点选目标，再按「并行发送」"_qs);
    return texts.choose(u"Tap any device below to send immediately, or use multi-device broadcast"_qs,
                        u"点击下方任意设备立即发送；或使用一对多并行投递"_qs);
}

void TransferTabModel::refreshPeers() {
    // Needed because the send controller's signal can lead here without passing the check in
    // refresh.
    if (!coordinator())
        return;
    const AppLocalizations &texts = UiLanguage::texts();
    // Selection marks appear only when there is something to send, even if multi-select mode is
    // on.
    const bool selecting = m_sending->multiSelect() && m_hasStaged;
    QList<KeyedListModel::Row> rows;
    for (const PeerDevice &peer : coordinator()->peers()) {
        // peerByKey compares against this same function, so a key that comes back from a row finds
        // its peer again.
        const QString key = transfer::multiTargetKeyForPeer(peer);
        const QString kind = peer.capabilities() ? texts.choose(u"ZelVan"_qs, u"Zelvan"_qs) : u"LocalSend"_qs;
        // The selected value has three states: true, false, or an invalid QVariant outside
        // selection, which lets a view tell an unselected row from one that offers no selection.
        rows.append(
            {key,
             {peerGlyph(peer.deviceType()), peer.alias(),
              u"%1 · %2:%3"_qs.arg(peerText(peer.deviceModel()), peer.ip()).arg(peer.port()),
              peer.isTrusted(), kind, peer.https(),
              selecting ? QVariant(m_sending->isSelected(key)) : QVariant(), m_sending->isBusy(key)}});
    }
    m_peers.update(std::move(rows));
}

// Searches the current peers and returns a copy, so the result does not depend on the list staying
// unchanged. A peer that has gone since its row was drawn gives nullopt.
std::optional<PeerDevice> TransferTabModel::peerByKey(const QString &key) const {
    if (coordinator()) {
        for (const PeerDevice &peer : coordinator()->peers()) {
            if (transfer::multiTargetKeyForPeer(peer) == key)
                return peer;
        }
    }
    return std::nullopt;
}

void TransferTabModel::removeStaged(const QString &id) {
    if (coordinator())
        coordinator()->removeStagedItem(id);
}

void TransferTabModel::clearStaged() {
    if (coordinator())
        coordinator()->clearStagedItems();
}

void TransferTabModel::refreshDiscovery() {
    if (coordinator()) [[maybe_unused]]
        const QCoro::Task<> running = coordinator()->refreshDiscovery();
}

void TransferTabModel::pickFiles() {
    // The empty key means stage only. The task object dies at the end of this call, but the
    // coroutine runs on by itself.
    [[maybe_unused]] const QCoro::Task<> running = pickFilesTask({});
}

// The key is taken by value because a coroutine keeps a reference parameter only as a reference,
// and the caller's string may be gone once the dialog closes.
QCoro::Task<> TransferTabModel::pickFilesTask(QString thenSendTo) {
    const QPointer<TransferTabModel> self(this);
    const QStringList paths = co_await DesktopServices::current().pickFiles();
    // self is tested first, since coordinator() is a member call and may not run on a deleted
    // model. A cancelled dialog gives no paths and ends here without a toast.
    if (!self || paths.isEmpty() || !coordinator())
        co_return;
    // Counted after the dialog, so items staged while it was open are not credited to this pick.
    const qsizetype before = coordinator()->stagedItems().size();
    try {
        co_await coordinator()->addFilesFromPaths(paths);
    } catch (const std::exception &error) {
        qCInfo(lcUi) << "staging files failed:" << error.what();
        co_return;
    }
    // Staging suspended the coroutine a second time, so the earlier check no longer holds.
    if (!self || !coordinator())
        co_return;
    // The difference counts what was really staged, not what was picked: 3 items before and 5
    // after give 2, even if more paths were chosen.
    const qsizetype staged = coordinator()->stagedItems().size() - before;
    Q_EMIT toast(stagingReport(paths, staged, true));
    sendIfStaged(thenSendTo);
}

void TransferTabModel::pickFolder() {
    [[maybe_unused]] const QCoro::Task<> running = pickFolderTask();
}

QCoro::Task<> TransferTabModel::pickFolderTask() {
    const QPointer<TransferTabModel> self(this);
    // nullopt stands for a dialog closed without a choice.
    const std::optional<QString> folder = co_await DesktopServices::current().pickFolder();
    if (!self || !folder || !coordinator())
        co_return;
    try {
        // Makes a list with the folder as its single entry; as a local of the coroutine it stays
        // alive across the wait.
        const QStringList paths(*folder);
        co_await coordinator()->addFilesFromPaths(paths);
    } catch (const std::exception &error) {
        qCInfo(lcUi) << "staging a picked folder failed:" << error.what();
        co_return;
    }
    if (self)
        Q_EMIT toast(UiLanguage::texts().choose(u"Folder added"_qs, u"已加入文件夹"_qs));
}

void TransferTabModel::stageClipboard() {
    const QString text = DesktopServices::current().clipboardText();
    const AppLocalizations &texts = UiLanguage::texts();
    if (text.isEmpty() || !coordinator()) {
        Q_EMIT toast(texts.choose(u"Clipboard has no text"_qs, u"剪贴板没有文本"_qs));
        return;
    }
    // Clipboard text is staged exactly as it is, without the trimming that stageText does.
    coordinator()->addTextItem(text);
    Q_EMIT toast(texts.choose(u"Clipboard text added"_qs, u"已加入剪贴板文本"_qs));
}

QString TransferTabModel::checkText(const QString &text) const {
    // Text made only of spaces or line breaks is refused like empty text.
    return text.trimmed().isEmpty() ? UiText::text(u"enterText") : QString();
}

void TransferTabModel::stageText(const QString &text, const QString &thenSendTo) {
    // Repeats the test of checkText, so a caller that skipped the check still stages nothing.
    if (!coordinator() || text.trimmed().isEmpty())
        return;
    coordinator()->addTextItem(text.trimmed());
    sendIfStaged(thenSendTo);
}

// The shared last step of the actions that stage and then send. An empty key means that no send
// was asked for, and with nothing staged the send is skipped.
void TransferTabModel::sendIfStaged(const QString &key) {
    if (!key.isEmpty() && coordinator() && !coordinator()->stagedItems().isEmpty())
        m_sending->sendToPeer(key);
}

void TransferTabModel::connectTo(const QString &text) {
    [[maybe_unused]] const QCoro::Task<> running = connectTask(text.trimmed());
}

QCoro::Task<> TransferTabModel::connectTask(QString text) {
    const QPointer<TransferTabModel> self(this);
    if (!coordinator())
        co_return;
    // Declared outside the try so that a failed probe leaves it empty, and both outcomes meet at
    // the one toast below.
    std::optional<PeerDevice> peer;
    try {
        peer = co_await coordinator()->probeAndAddPeer(text);
    } catch (const std::exception &error) {
        qCInfo(lcUi) << "connecting by address failed:" << error.what();
    }
    // Only the model is checked, because the coordinator is not used again after the probe.
    if (!self)
        co_return;
    const AppLocalizations &texts = UiLanguage::texts();
    Q_EMIT toast(peer ? texts.choose(u"Connected to %1"_qs, u"已连接 %1"_qs).arg(peerText(peer->alias()))
                      : discoveryFailureText(texts));
}

void TransferTabModel::scanQr() {
    [[maybe_unused]] const QCoro::Task<> running = scanTask();
}

// A scan ends in one of three ways: a toast that no code was found, a Web Drop link passed on by
// signal, or an attempt to connect to the peer in the code.
QCoro::Task<> TransferTabModel::scanTask() {
    const QPointer<TransferTabModel> self(this);
    const AppLocalizations &texts = UiLanguage::texts();
    const QString notFound = u"No QR code found in the image"_qs;
    const ZelvanScanLabels labels{
        texts.choose(u"Scan QR"_qs, u"扫码连接"_qs),
        texts.choose(u"Point at a ZelVan Ondrix QR code"_qs, u"对准ZelvanOndrix二维码"_qs),
        u"Camera permission denied — enable it in Settings"_qs,
        u"Choose from gallery"_qs,
        notFound,
        std::nullopt};
    std::optional<QString> text;
    try {
        text = co_await ZelvanScan::scan(DesktopServices::current().imageDialog(), labels);
    } catch (const std::exception &error) {
        qCInfo(lcUi) << "reading a QR code failed:" << error.what();
    }
    if (!self || !coordinator())
        co_return;
    // A scan that threw and one that returned no text both arrive here with text empty.
    if (!text) {
        Q_EMIT toast(texts.choose(notFound, u"未在图片中识别到二维码"_qs));
        co_return;
    }
    const std::optional<transfer::ShareTarget> target = transfer::parseShareTarget(*text);
    // A Web Drop link is meant to be opened, not probed as a peer, so it leaves before the
    // connection attempt.
    if (target && target->kind() == transfer::ShareTargetKind::webDrop) {
        Q_EMIT webDropLinkFound(*text);
        co_return;
    }
    std::optional<PeerDevice> peer;
    try {
        // Text that did not parse as a share target is still probed; the parsed target is needed
        // only for the PIN below.
        peer = co_await coordinator()->probeAndAddPeer(*text);
    } catch (const std::exception &error) {
        qCInfo(lcUi) << "connecting to a scanned code failed:" << error.what();
    }
    if (!self || !coordinator())
        co_return;
    if (!peer) {
        Q_EMIT toast(discoveryFailureText(texts));
        co_return;
    }
    // The PIN is requested for the peer that actually answered the probe, not merely taken from
    // the code.
    const std::optional<QString> pin = target ? target->pinFor(*peer) : std::nullopt;
    // Filed under the fingerprint rather than the address and port.
    if (pin)
        coordinator()->peerPins().insert(peer->fingerprint(), *pin);
    Q_EMIT toast(pin ? texts.choose(u"Connected to %1; PIN remembered"_qs, u"已连接 %1，PIN 已记录"_qs)
                           .arg(peerText(peer->alias()))
                     : texts.choose(u"Connected to %1"_qs, u"已连接 %1"_qs).arg(peerText(peer->alias())));
}

void TransferTabModel::copyText(const QString &text) {
    DesktopServices::current().setClipboardText(text);
}

void TransferTabModel::tapPeer(const QString &key) {
    const std::optional<PeerDevice> peer = peerByKey(key);
    if (!peer || !coordinator())
        return;
    // This test comes first, so with nothing staged a tap opens the actions sheet even in
    // multi-select mode.
    if (coordinator()->stagedItems().isEmpty())
        Q_EMIT peerActionsRequested(key, peer->alias(), peer->isTrusted());
    else if (m_sending->multiSelect())
        m_sending->toggleSelection(key);
    else
        m_sending->sendToPeer(key);
}

// The key is resolved before any action, so a peer that vanished while its sheet was open makes
// the choice do nothing. An unknown action is ignored as well.
void TransferTabModel::peerAction(const QString &key, const QString &action) {
    const std::optional<PeerDevice> peer = peerByKey(key);
    if (!peer || !coordinator())
        return;
    if (action == u"files") {
        [[maybe_unused]] const QCoro::Task<> running = pickFilesTask(key);
    } else if (action == u"clipboard") {
        const QString text = DesktopServices::current().clipboardText();
        if (!text.isEmpty())
            coordinator()->addTextItem(text);
        // Runs even when the clipboard was empty, in which case it sends only if something else is
        // staged.
        sendIfStaged(key);
    } else if (action == u"text") {
        // Nothing is staged yet; the key travels with the prompt, so that stageText can get it
        // back as thenSendTo.
        Q_EMIT textPromptRequested(key);
    } else if (action == u"trust") {
        [[maybe_unused]] const QCoro::Task<> running = trustTask(*peer);
    }
}

// Needs no guard on the model: peerAction has just checked the coordinator, the coroutine starts
// running within that call, and after the wait no member is touched. The peer is a copy,
// independent of the caller's local.
QCoro::Task<> TransferTabModel::trustTask(PeerDevice peer) {
    try {
        co_await coordinator()->toggleTrustPeer(std::move(peer));
    } catch (const std::exception &error) {
        qCInfo(lcUi) << "changing a device's trust failed:" << error.what();
    }
}

} // namespace ondrix::ui
