/*
 * Mirrors the coordinator's current receive notice into card texts and limits how long it is
 * shown. refresh() reacts only to a change of notice id: it saves the old card for the leaving
 * animation, restarts the timer and fills in the new one. The timer ends in dismiss(), which asks
 * the coordinator to drop the notice rather than clearing the fields here.
 */
#include "zelvan_ondrix/ui/incoming/receive_outcome_model.h"

#include "zelvan_ondrix/app/detached_task.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/l10n/peer_text.h"
#include "zelvan_ondrix/platform/platform_bridge.h"
#include "zelvan_ondrix/ui/common/display_texts.h"
#include "zelvan_ondrix/ui/common/display_timer.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_ondrix/ui/common/runnable_file.h"

namespace ondrix::ui {

ReceiveOutcomeModel::ReceiveOutcomeModel(QObject *parent)
    : CoordinatorViewModel(parent)
    , m_timer(DisplayTimer::make()) {}

// Defined here because the header only forward-declares DisplayTimer, and unique_ptr needs the
// complete type to delete it.
ReceiveOutcomeModel::~ReceiveOutcomeModel() = default;

void ReceiveOutcomeModel::dismiss() {
    const TransferCoordinator *source = coordinator();
    if (source && source->receiveOutcome() && source->receiveOutcome()->id() == m_noticeId)
        coordinator()->dismissReceiveOutcome();
}

bool ReceiveOutcomeModel::isRunnable(const QString &path) const {
    return isRunnableFile(path);
}

void ReceiveOutcomeModel::revealInFolder(const QString &path) const {
    detach(PlatformBridge::revealInFolder(path), "showing a received file in its folder");
}

void ReceiveOutcomeModel::refresh() {
    // Gives the reference below something to bind to when there is no coordinator.
    const std::optional<ReceiveOutcomeNotice> none;
    const std::optional<ReceiveOutcomeNotice> &notice =
        coordinator() ? coordinator()->receiveOutcome() : none;
    const QString id = notice ? notice->id() : QString();
    // Refreshes for the same notice stop here, so they neither restart its display time nor
    // overwrite the leaving card.
    if (id == m_noticeId)
        return;
    // Has to run before the fields below are overwritten, since it captures the card they still
    // describe.
    m_leaving = m_noticeId.isEmpty() ? QVariantMap()
                                     : QVariantMap{{u"completed"_qs, m_completed},
                                                   {u"title"_qs, m_title},
                                                   {u"detail"_qs, m_detail},
                                                   {u"fileName"_qs, m_fileName},
                                                   {u"openPath"_qs, m_openPath}};
    m_noticeId = id;
    // Stopped even when no notice follows. In that case the texts keep their old values and only
    // the emptied id makes present() false.
    m_timer->stop();
    if (notice) {
        m_timer->start(displayTime, [this] { dismiss(); });
        const AppLocalizations &texts = UiLanguage::texts();
        m_completed = notice->status() == transfer::TransferStatus::completed;
        m_title = UiText::text(m_completed ? u"received" : u"receiveUnfinished");
        m_detail = m_completed
                       ? peerText(notice->peerAlias()) + u" · "_qs +
                             itemsWithSize(notice->fileCount(), notice->totalBytes(), u"项"_qs)
                       : humanTransferError(
                             texts, ReportedFailure{notice->errorMessage(), notice->errorKind()}.orText(
                                        transferStatusName(notice->status())));
        m_fileName = m_completed ? notice->fileName() : QString();
        m_openPath =
            m_completed && !notice->savedPaths().isEmpty() ? notice->savedPaths().first() : QString();
    }
    Q_EMIT changed();
}

} // namespace ondrix::ui
