/*
 * Drives the shell page from two sides: calls from the page change the tab and the drag state,
 * while refresh() compares the coordinator's state with what was last shown. Dropped and opened
 * files go through coroutines that report back as toasts. The received-text dialog and the
 * incoming-request sheet follow one pattern: refresh() raises an open flag, afterNextFrame() emits
 * the due signal, and the page must call the matching closed method, because the flag holds back
 * the next one until then.
 */
#include "zelvan_ondrix/ui/shell/shell_view_model.h"

#include "vekton_ui/core/motion/motion.h"
#include "zelvan/core/error_text.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/platform/platform_bridge.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_ondrix/ui/common/screens_log.h"
#include "zelvan_ondrix/ui/common/staging_report.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QVariantMap>

namespace ondrix::ui {

namespace {

struct TabLook {
    const char16_t *icon;
    const char16_t *selectedIcon;
    const char16_t *english;
    const char16_t *chinese;
};

// Outlined and filled forms from the symbol font the kit draws its icons with.
constexpr TabLook tabLooks[] = {
    {u"\u27A2", u"\u27A4", u"Transfer", u"快传"},
    {u"\u25CE", u"\u25C9", u"Web Drop", u"网页快传"},
    {u"\u25F7", u"\u25F4", u"History", u"记录"},
    {u"\u2699", u"\u2699", u"Settings", u"设置"},
};
// Taken from the table, whose order has to follow the Tab enum: destinations() compares a table
// index with TransferTab to place the badge.
constexpr int tabCount = int(std::size(tabLooks));

QString choose(const char16_t *english, const char16_t *chinese) {
    return UiLanguage::texts().choose(QString::fromUtf16(english), QString::fromUtf16(chinese));
}

} // namespace

ShellViewModel::ShellViewModel(QObject *parent)
    : CoordinatorViewModel(parent) {}

void ShellViewModel::setWindow(QQuickWindow *window) {
    if (window == m_window)
        return;
    m_window = window;
    Q_EMIT windowChanged();
}

void ShellViewModel::setTabIndex(int index) {
    // Clamped before the comparison, so an out-of-range index that lands on the current tab emits
    // nothing: with four tabs, 7 becomes 3 and -1 becomes 0.
    index = std::clamp(index, 0, tabCount - 1);
    if (index == m_tabIndex)
        return;
    m_tabIndex = index;
    Q_EMIT tabIndexChanged();
}

QVariantList ShellViewModel::destinations() const {
    const QStringList labels = tabLabels();
    QVariantList list;
    for (int i = 0; i < tabCount; ++i) {
        const TabLook &look = tabLooks[i];
        list.append(QVariantMap{{u"icon"_qs, QString::fromUtf16(look.icon)},
                                {u"selected"_qs, QString::fromUtf16(look.selectedIcon)},
                                {u"label"_qs, labels.at(i)},
                                {u"badge"_qs, i == TransferTab ? m_transferBadge : 0}});
    }
    return list;
}

QStringList ShellViewModel::tabLabels() const {
    QStringList labels;
    for (const TabLook &look : tabLooks)
        labels << choose(look.english, look.chinese);
    return labels;
}

QString ShellViewModel::receivedTextTitle() const {
    return choose(u"Received text", u"收到文本");
}

// The `value` strings come back through receivedTextClosed(), which tests for "copy"; the two must
// change together.
QVariantList ShellViewModel::receivedTextActions() const {
    // Tones as the kit's dialog numbers them: normal 0, primary 1.
    return {
        QVariantMap{
            {u"label"_qs, choose(u"Copy text", u"复制内容")}, {u"value"_qs, u"copy"_qs}, {u"tone"_qs, 1}},
        QVariantMap{{u"label"_qs, choose(u"Close", u"关闭")}, {u"value"_qs, u"close"_qs}, {u"tone"_qs, 0}}};
}

void ShellViewModel::dragEntered() {
    if (m_dragging)
        return;
    m_dragging = true;
    Q_EMIT draggingChanged();
}

void ShellViewModel::dragExited() {
    if (!m_dragging)
        return;
    m_dragging = false;
    Q_EMIT draggingChanged();
}

void ShellViewModel::dropFiles(const QList<QUrl> &urls) {
    // A drop also ends the drag, so the highlight state is cleared here even when nothing in the
    // drop can be staged.
    dragExited();
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    if (paths.isEmpty() || !coordinator())
        return;
    [[maybe_unused]] const QCoro::Task<> staging = stage(paths);
}

// `paths` is a copy because the coroutine can still be suspended after dropFiles() and its local
// list are gone.
QCoro::Task<> ShellViewModel::stage(QStringList paths) {
    // The view model may be destroyed during the co_await, so `alive` is checked before any member
    // is used after it.
    const QPointer<ShellViewModel> alive(this);
    // Counted before the call, because the report needs the difference: 3 items staged before and
    // 5 after means 2 were added, whatever the number of paths.
    const qsizetype before = coordinator()->stagedItems().size();
    try {
        co_await coordinator()->addFilesFromPaths(paths);
    } catch (const std::exception &error) {
        // Items staged before the failure stay staged; the drop itself says nothing more.
        qCDebug(lcUi) << "staging dropped items failed:" << error.what();
        co_return;
    }
    // The list holds a limited number of items, so what was dropped is not always what was added.
    if (alive && coordinator())
        Q_EMIT toast(stagingReport(paths, coordinator()->stagedItems().size() - before, false));
}

void ShellViewModel::openReceivedFile(const QString &path) {
    [[maybe_unused]] const QCoro::Task<> opening = open(path);
}

QCoro::Task<> ShellViewModel::open(QString path) {
    const QPointer<ShellViewModel> alive(this);
    std::exception_ptr failure;
    try {
        co_await PlatformBridge::openFile(std::move(path));
    } catch (...) {
        // Kept beyond the handler so that the log gets the technical text here and the toast below
        // the readable one, the latter only if the view model still exists.
        failure = std::current_exception();
        qCDebug(lcUi) << "opening a received file failed:" << zelvanErrorText(failure);
    }
    if (failure && alive)
        Q_EMIT toast(humanTransferError(UiLanguage::texts(), failure));
}

void ShellViewModel::incomingSheetClosed() {
    m_incomingSheetOpen = false;
}

void ShellViewModel::receivedTextClosed(const QVariant &value) {
    // Any other value, an empty one included, just closes the dialog. The copied text is still the
    // one shown, since refresh() does not replace m_shownText while the dialog flag is set.
    if (value.toString() == u"copy") {
        QGuiApplication::clipboard()->setText(m_shownText);
        Q_EMIT toast(choose(u"Text copied", u"文本已复制"));
    }
    m_textDialogOpen = false;
}

// Runs `step` once, in this object's thread, after the window has swapped a frame; without a
// window it is simply queued to the event loop. In neither case does it run inside the caller, so
// refresh() finishes first.
void ShellViewModel::afterNextFrame(std::function<void()> step) {
    if (!m_window) {
        QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
        return;
    }
    // Frames already queued before the first one runs the step must not run it again.
    auto link = std::make_shared<QMetaObject::Connection>();
    // Both are shared because the handler needs the connection that connect() has yet to return,
    // and because emptying the function in one delivery must be visible to the deliveries queued
    // behind it.
    auto pending = std::make_shared<std::function<void()>>(std::move(step));
    *link = connect(
        m_window, &QQuickWindow::frameSwapped, this,
        [link, pending] {
            disconnect(*link);
            if (std::function<void()> run = std::exchange(*pending, nullptr))
                run();
        },
        Qt::QueuedConnection);
    // An idle window draws nothing by itself, so a frame is asked for; otherwise the step could
    // wait indefinitely.
    m_window->requestUpdate();
}

void ShellViewModel::refresh() {
    TransferCoordinator *source = coordinator();
    if (!source)
        return;
    // Pending requests add one at most, however many wait: two active sessions and three requests
    // give 3.
    const int badge = int(source->activeSessions().size()) + (source->pendingIncoming() ? 1 : 0);
    if (badge != m_transferBadge) {
        m_transferBadge = badge;
        Q_EMIT destinationsChanged();
    }

    if (source->receiveOutcomeSeq() != m_lastReceiveOutcomeSeq) {
        // Recorded at once so that later refreshes with the same number do not repeat the haptic.
        m_lastReceiveOutcomeSeq = source->receiveOutcomeSeq();
        if (const auto &outcome = source->receiveOutcome()) {
            if (outcome->status() == transfer::TransferStatus::completed)
                VekHaptics::confirm();
            else
                VekHaptics::warn();
        }
    }

    // The number is recorded only when the dialog is scheduled. A text that arrives while another
    // is open therefore stays unseen here, and a refresh after the dialog has closed picks up the
    // latest text.
    if (source->receivedTextSeq() != m_lastReceivedTextSeq && source->lastReceivedText() &&
        !m_textDialogOpen) {
        m_lastReceivedTextSeq = source->receivedTextSeq();
        m_textDialogOpen = true;
        m_shownText = *source->lastReceivedText();
        afterNextFrame([this] { Q_EMIT receivedTextDue(m_shownText); });
    }

    // The flag is set when the sheet is scheduled, not when it appears, so refreshes before the
    // next frame do not schedule it again.
    if (!m_incomingSheetOpen && !source->pendingRequests().isEmpty()) {
        m_incomingSheetOpen = true;
        afterNextFrame([this] {
            // Looked up again because the request may have gone, or the coordinator with it, while
            // the frame was pending. Then no sheet opens and no close call will follow, so the
            // flag is lowered here.
            const IncomingRequest *first = coordinator() ? coordinator()->pendingIncoming() : nullptr;
            if (!first) {
                m_incomingSheetOpen = false;
                return;
            }
            Q_EMIT incomingSheetDue(first->id);
        });
    }
}

} // namespace ondrix::ui
