/*
 * Lets the tab configure, start and stop the Web Drop server, which the coordinator owns. Mode and
 * PIN are kept here and handed over at the start; whether the server runs, its link and the staged
 * selection are read from the coordinator each time. The setters refuse changes while editable()
 * is false, and a toggle holds the busy flag until its coroutine ends. refresh compares a snapshot
 * of the coordinator's part with the last one, so the local setters have to emit changed()
 * themselves.
 */
#include "zelvan_ondrix/ui/webdrop/web_drop_tab_model.h"

#include "zelvan/core/error_text.h"
#include "zelvan_ondrix/app/detached_task.h"
#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/ui/common/desktop_services.h"
#include "zelvan_ondrix/ui/common/display_texts.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_ondrix/ui/common/screens_log.h"
#include "zelvan_transfer/engine/web_drop/web_drop_server.h"

namespace ondrix::ui {

using transfer::WebDropMode;

WebDropTabModel::WebDropTabModel(QObject *parent)
    : CoordinatorViewModel(parent)
    , m_activity(new WebDropActivityModel(this)) {}

bool WebDropTabModel::running() const {
    return coordinator() && coordinator()->webDropServer();
}

// Prefers the first LAN address and falls back to the own device's address. With neither there is
// no host to build a link from, so the result is empty although the server runs.
QString WebDropTabModel::link() const {
    const TransferCoordinator *source = coordinator();
    if (!source || !source->webDropServer())
        return {};
    QString host;
    if (!source->lanAddresses().isEmpty())
        host = source->lanAddresses().first().address().toString();
    else if (source->selfDevice())
        host = source->selfDevice()->ip();
    if (host.isEmpty())
        return {};
    return source->webDropServer()->urlFor(host).toString();
}

QString WebDropTabModel::selectionSummary() const {
    int count = 0;
    qint64 bytes = 0;
    if (coordinator()) {
        for (const transfer::TransferFileMeta &item : coordinator()->stagedItems()) {
            ++count;
            bytes += item.size();
        }
    }
    return UiLanguage::texts().choose(u"Selected "_qs, u"已选择 "_qs) + itemsWithSize(count, bytes, u"项"_qs);
}

QString WebDropTabModel::toggleLabel() const {
    return UiText::text(running() ? u"webDropStop" : u"webDropStart");
}

QVariantList WebDropTabModel::modeOptions() const {
    return {
        QVariantMap{{u"label"_qs, UiText::text(u"webDropSendToBrowser")},
                    {u"value"_qs, int(SendToBrowser)},
                    {u"icon"_qs, u"\u2197"_qs}},
        QVariantMap{{u"label"_qs, UiText::text(u"webDropReceiveFromBrowser")},
                    {u"value"_qs, int(ReceiveFromBrowser)},
                    {u"icon"_qs, u"\u2199"_qs}},
    };
}

void WebDropTabModel::setPin(const QString &pin) {
    if (!editable() || m_pin == pin)
        return;
    m_pin = pin;
    Q_EMIT changed();
}

void WebDropTabModel::selectMode(int mode) {
    // The number comes from the view as a plain int, so values outside the two modes are dropped
    // before the cast.
    if (!editable() || (mode != SendToBrowser && mode != ReceiveFromBrowser) || mode == this->mode())
        return;
    // The cast relies on the Mode numbers matching the values of transfer::WebDropMode; mode()
    // casts the other way.
    m_mode = static_cast<WebDropMode>(mode);
    Q_EMIT changed();
}

void WebDropTabModel::setRequirePin(bool on) {
    if (!editable() || m_requirePin == on)
        return;
    m_requirePin = on;
    Q_EMIT changed();
}

void WebDropTabModel::toggle() {
    // The busy test stops a second toggle while a start or stop is still under way.
    if (!coordinator() || m_busy)
        return;
    if (running()) {
        detach(runToggle(true, std::nullopt), "stopping Web Drop");
        return;
    }
    std::optional<QString> pin;
    if (m_requirePin) {
        pin = m_pin.trimmed();
        // Length is measured after trimming: three digits with a space on each side count as 3,
        // below the minimum of 4, and the start is refused.
        if (characterCount(*pin) < minimumPinLength) {
            Q_EMIT toast(UiText::text(u"webDropPinTooShort"));
            return;
        }
    }
    detach(runToggle(false, std::move(pin)), "starting Web Drop");
}

QCoro::Task<> WebDropTabModel::runToggle(bool stop, std::optional<QString> pin) {
    // Set before the first wait, so the tab is already locked when toggle() returns.
    setBusy(true);
    const QPointer<WebDropTabModel> alive(this);
    const QPointer<TransferCoordinator> source(coordinator());
    std::exception_ptr failure;
    try {
        if (stop)
            co_await source->stopWebDrop();
        else
            co_await source->startWebDrop(m_mode, std::move(pin));
    } catch (...) {
        // The exception is kept rather than shown here, so that the toast comes only after the
        // model is known to be alive and the busy state has ended.
        failure = std::current_exception();
        qCDebug(lcUi) << "starting or stopping Web Drop failed:" << zelvanErrorText(failure);
    }
    if (!alive)
        co_return;
    setBusy(false);
    if (failure)
        Q_EMIT toast(humanTransferError(UiLanguage::texts(), failure));
}

void WebDropTabModel::setBusy(bool busy) {
    m_busy = busy;
    Q_EMIT changed();
}

void WebDropTabModel::chooseFiles() {
    if (coordinator() && editable())
        detach(runChooseFiles(), "staging the chosen files");
}

// Uses no member after the dialog, only the guarded coordinator, so the files are staged even if
// the tab has closed meanwhile.
QCoro::Task<> WebDropTabModel::runChooseFiles() {
    const QPointer<TransferCoordinator> source(coordinator());
    QStringList paths = co_await DesktopServices::current().pickFiles();
    // A cancelled dialog adds nothing.
    if (source && !paths.isEmpty())
        co_await source->addFilesFromPaths(std::move(paths));
}

void WebDropTabModel::copyLink() {
    const QString shown = link();
    if (shown.isEmpty())
        return;
    DesktopServices::current().setClipboardText(shown);
    Q_EMIT toast(UiText::text(u"webDropLinkCopied"));
}

WebDropTabModel::Shown WebDropTabModel::shown() const {
    return {running(), link(), selectionSummary(), hasActivity()};
}

void WebDropTabModel::refresh() {
    // Must precede shown(), whose hasActivity reads the row count of this model.
    m_activity->showLines(coordinator() ? coordinator()->webDropActivity() : QStringList());
    const Shown now = shown();
    if (now == m_shown)
        return;
    m_shown = now;
    Q_EMIT changed();
}

} // namespace ondrix::ui
