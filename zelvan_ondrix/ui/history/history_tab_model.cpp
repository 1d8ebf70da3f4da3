/*
 * Drives a tab that lists running and finished transfers and acts on the finished ones. refresh()
 * copies the coordinator's state into two child models and signals only when one of them turns
 * empty or stops being empty. A user's choice starts at recordSheet(), which remembers the record,
 * and comes back through act(), which copies text at once or starts a file action as a coroutine.
 * A runnable file takes a detour: act() emits a question, and the answer returns as another action
 * on the same record id.
 */
#include "zelvan_ondrix/ui/history/history_tab_model.h"

#include "zelvan/core/error_text.h"
#include "zelvan_ondrix/app/detached_task.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/platform/platform_bridge.h"
#include "zelvan_ondrix/ui/common/desktop_services.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_ondrix/ui/common/runnable_file.h"
#include "zelvan_ondrix/ui/common/screens_log.h"
#include "zelvan_transfer/core/transfer/io_errors.h"

#include <QFileInfo>

namespace ondrix::ui {

namespace {

// One slot shared by every instance, created on first use and returned by reference so that
// setFileActions() can assign to it.
HistoryTabModel::FileAction &openAction() {
    static HistoryTabModel::FileAction action = &PlatformBridge::openFile;
    return action;
}

HistoryTabModel::FileAction &revealAction() {
    static HistoryTabModel::FileAction action = &PlatformBridge::revealInFolder;
    return action;
}

QVariantMap choice(QStringView labelKey, const QString &value) {
    return {{u"label"_qs, UiText::text(labelKey)}, {u"value"_qs, value}};
}

} // namespace

HistoryTabModel::HistoryTabModel(QObject *parent)
    : CoordinatorViewModel(parent)
    , m_records(new HistoryRecordModel(this))
    , m_transfers(new ActiveTransfersModel(this)) {}

void HistoryTabModel::setFileActions(FileAction open, FileAction reveal) {
    // An empty function puts the platform bridge's action back, so passing two empty ones undoes
    // an earlier replacement.
    openAction() = open ? std::move(open) : FileAction(&PlatformBridge::openFile);
    revealAction() = reveal ? std::move(reveal) : FileAction(&PlatformBridge::revealInFolder);
}

void HistoryTabModel::refresh() {
    TransferCoordinator *source = coordinator();
    m_transfers->setCoordinator(source);
    if (source) {
        m_records->showRecords(source->history());
        m_transfers->refreshSessions(*source);
    } else {
        m_records->showRecords({});
        m_transfers->update({});
    }
    // The getters read the live row counts; the stored flags serve only to detect a flip. Going
    // from 0 records to 1 emits changed(), going from 3 to 4 does not.
    if (hasHistory() == m_hasHistory && hasActive() == m_hasActive)
        return;
    m_hasHistory = hasHistory();
    m_hasActive = hasActive();
    Q_EMIT changed();
}

void HistoryTabModel::clearHistory() {
    if (coordinator())
        coordinator()->clearHistory();
}

std::optional<transfer::TransferHistoryRecord> HistoryTabModel::findRecord(const QString &id) const {
    // Returns a copy, so the record stays usable in act() even if the list changes afterwards.
    if (const transfer::TransferHistoryRecord *shown = m_records->record(id))
        return *shown;
    if (m_sheetRecord && m_sheetRecord->id() == id)
        return m_sheetRecord;
    return std::nullopt;
}

QVariantMap HistoryTabModel::recordSheet(const QString &recordId) {
    // An unknown id also clears the remembered record and yields an empty map. A known record may
    // get file actions, the copy action, both or neither.
    m_sheetRecord = findRecord(recordId);
    if (!m_sheetRecord)
        return {};
    QVariantList actions;
    if (!m_sheetRecord->savedPaths().isEmpty())
        actions << choice(u"historyOpenFile", u"open"_qs) << choice(u"showInFolder", u"reveal"_qs);
    if (m_sheetRecord->textPreview())
        actions << choice(u"historyCopyText", u"copy"_qs);
    return {{u"title"_qs, m_sheetRecord->primaryName()},
            {u"cancelLabel"_qs, UiText::text(u"cancel")},
            {u"actions"_qs, actions}};
}

QVariantMap HistoryTabModel::runnableDialog() const {
    // The values go back to act() as its action argument. "cancel" matches no branch there, so
    // handing it back starts nothing.
    return {
        {u"title"_qs, UiText::text(u"runnableTitle")},
        {u"message"_qs, UiText::text(u"runnableMessage")},
        {u"actions"_qs,
         QVariantList{QVariantMap{{u"label"_qs, UiText::text(u"cancel")}, {u"value"_qs, u"cancel"_qs}},
                      QVariantMap{{u"label"_qs, UiText::text(u"showInFolder")}, {u"value"_qs, u"reveal"_qs}},
                      QVariantMap{{u"label"_qs, UiText::text(u"openAnyway")},
                                  {u"value"_qs, u"openAnyway"_qs},
                                  {u"tone"_qs, 2}}}}};
}

void HistoryTabModel::act(const QString &recordId, const QString &action) {
    const std::optional<transfer::TransferHistoryRecord> record = findRecord(recordId);
    if (!record)
        return;
    if (action == u"copy") {
        if (!record->textPreview())
            return;
        DesktopServices::current().setClipboardText(*record->textPreview());
        Q_EMIT toast(UiText::text(u"historyTextCopied"));
        return;
    }
    // Both file actions act on the first saved file, however many the transfer saved.
    if (record->savedPaths().isEmpty())
        return;
    const QString path = record->savedPaths().first();
    // A missing file skips the question and goes on to runFileAction(), which reports it.
    // "openAnyway" does not match here, so a confirmed file is not asked about a second time.
    if (action == u"open" && QFileInfo::exists(path) && isRunnableFile(path)) {
        Q_EMIT runnableOpenAsked(recordId);
        return;
    }
    if (action == u"open" || action == u"openAnyway")
        detach(runFileAction(openAction(), path), "opening a file of the history");
    else if (action == u"reveal")
        detach(runFileAction(revealAction(), path), "showing a file of the history in its folder");
}

// Both parameters are taken by value: the coroutine keeps its own copies across the wait, even if
// setFileActions() replaces the shared action meanwhile.
QCoro::Task<> HistoryTabModel::runFileAction(FileAction action, QString path) {
    const QPointer<HistoryTabModel> alive(this);
    std::exception_ptr failure;
    try {
        // A file moved or deleted since the transfer: the opener would fail in silence.
        if (!QFileInfo::exists(path))
            throw transfer::FileSystemException(QFileDevice::OpenError, path,
                                                u"No such file or directory"_qs);
        co_await action(path);
    } catch (...) {
        failure = std::current_exception();
        qCDebug(lcUi) << "opening a history item failed:" << zelvanErrorText(failure);
    }
    // The model may have been destroyed while the action ran, so the signal is sent only if the
    // guarded pointer still holds.
    if (alive && failure)
        Q_EMIT toast(humanTransferError(UiLanguage::texts(), failure));
}

} // namespace ondrix::ui
