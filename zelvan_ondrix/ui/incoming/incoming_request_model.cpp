/*
 * Keeps a display copy of one pending request, chosen by its id. Each refresh() looks the id up
 * among the coordinator's requests and updates the pending flag, but fills the texts and file rows
 * only once per id. The answer goes through respond(), which relies on the flag that the last
 * refresh() left.
 */
#include "zelvan_ondrix/ui/incoming/incoming_request_model.h"

#include "zelvan_ondrix/l10n/peer_text.h"
#include "zelvan_ondrix/ui/common/display_texts.h"
#include "zelvan_ondrix/ui/common/file_type_icon.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"

namespace ondrix::ui {

namespace {

constexpr int shownFiles = 5;

} // namespace

void IncomingRequestModel::setRequestId(const QString &id) {
    if (id == m_requestId)
        return;
    m_requestId = id;
    // Lets the next refresh() fill the content again; without it the sheet would keep the previous
    // request's texts under the new id.
    m_shown = false;
    refresh();
}

void IncomingRequestModel::respond(bool accept, bool trust) {
    if (coordinator() && m_pending)
        coordinator()->respondToIncoming(m_requestId, accept, trust);
}

void IncomingRequestModel::refresh() {
    const IncomingRequest *found = nullptr;
    if (coordinator()) {
        for (const IncomingRequest &request : coordinator()->pendingRequests()) {
            if (request.id == m_requestId)
                found = &request;
        }
    }
    const bool wasPending = m_pending;
    // A request counts as pending only while it is listed and its decision has no result yet. Past
    // the check below, found is therefore never null.
    m_pending = found && !found->request.decision().result();
    // The shown content stays as it was once the request is gone, while the sheet closes.
    if (!m_pending || m_shown) {
        if (wasPending != m_pending)
            Q_EMIT changed();
        return;
    }
    m_shown = true;
    const transfer::PendingIncomingRequest &request = found->request;
    const transfer::PeerDevice &peer = request.peer();
    m_alias = peer.alias();
    m_device = u"%1 · %2"_qs.arg(peerText(peer.deviceModel()), peer.ip());
    m_fingerprint = shortFingerprint(peer.fingerprint());
    qint64 total = 0;
    std::optional<QString> preview;
    // The size covers every file, while the first preview met is the one kept.
    for (const auto &[id, file] : request.files()) {
        total += file.size();
        if (!preview && file.preview())
            preview = file.preview();
    }
    const int count = int(request.files().size());
    m_summary = itemsWithSize(count, total, u"个项目"_qs);
    m_preview = preview.value_or(QString());
    m_files.clear();
    m_moreFiles.clear();
    if (!preview) {
        for (const auto &[id, file] : request.files()) {
            // With 7 files the loop adds five rows and the line below states the total of 7; with
            // exactly 5 that line stays empty. A preview suppresses both.
            if (m_files.size() == shownFiles)
                break;
            m_files.append(
                QVariantMap{{u"icon"_qs, fileTypeGlyph(fileTypeIcon(file.fileName(), file.fileType()))},
                            {u"text"_qs, u"%1 · %2"_qs.arg(peerText(file.fileName()),
                                                           transfer::SpeedMeter::formatBytes(file.size()))}});
        }
        if (count > shownFiles)
            m_moreFiles = UiLanguage::texts().choose(u"%1 files total"_qs, u"等 %1 个文件"_qs).arg(count);
    }
    Q_EMIT changed();
}

} // namespace ondrix::ui
