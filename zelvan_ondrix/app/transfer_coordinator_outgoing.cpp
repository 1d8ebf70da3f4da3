// The coordinator's outgoing side: the staged items, sends to one or several peers, and Web Drop.

#include "zelvan_ondrix/app/detached_task.h"
#include "zelvan_ondrix/app/local_ids.h"
#include "zelvan_ondrix/app/snapshot_pacer.h"
#include "zelvan_ondrix/app/staging.h"
#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/l10n/peer_text.h"
#include "zelvan_ondrix/platform/platform_bridge.h"
#include "zelvan_ondrix/platform/transfer_foreground_service.h"
#include "zelvan_ondrix/services/host_services.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_client.h"
#include "zelvan_transfer/engine/web_drop/web_drop_server.h"

#include <QFileInfo>
#include <QPointer>

namespace ondrix {

using namespace transfer;

namespace {

// Stands in for the peer's name on everything that arrives by Web Drop, both in the receive
// outcome and in the history.
const QString browserAlias = u"浏览器"_qs;

QSet<QString> idsOf(const QList<TransferFileMeta> &items) {
    QSet<QString> ids;
    for (const TransferFileMeta &item : items)
        ids.insert(item.id());
    return ids;
}

// The ids one send is known by: a provisional one until the receiver answers with its session id.
struct SendIds {
    QString provisional;
    QString current;
};

} // namespace

// Passes on only the room left under stagingLimit, so items already staged count against the
// limit. Listeners get one changed() for the whole batch, not one per file.
QCoro::Task<> TransferCoordinator::addFilesFromPaths(QStringList paths) {
    collectFilesToStage(paths, stagingLimit - m_stagedItems.size(), [this](const FileToStage &file) {
        m_stagedItems.append(TransferFileMeta({
            .id = stagedFileId(),
            .fileName = file.name,
            .size = file.size,
            .fileType = fileTypeForName(file.name),
            .localPath = file.path,
        }));
    });
    Q_EMIT changed();
    co_return;
}

// Empty text is ignored without a changed().
void TransferCoordinator::addTextItem(const QString &text) {
    if (text.isEmpty())
        return;
    // The size is the UTF-8 byte count, not the character count: "你好" has 2 characters but a size
    // of 6.
    m_stagedItems.append(TransferFileMeta({
        .id = u"text_"_qs + microsecondsNow(),
        .fileName = u"文本消息.txt"_qs,
        .size = text.toUtf8().size(),
        .fileType = u"text/plain"_qs,
        .preview = text,
    }));
    Q_EMIT changed();
}

void TransferCoordinator::removeStagedItem(const QString &id) {
    m_stagedItems.removeIf([&](const TransferFileMeta &item) { return item.id() == id; });
    Q_EMIT changed();
}

void TransferCoordinator::clearStagedItems() {
    m_stagedItems.clear();
    Q_EMIT changed();
}

// Does not emit changed(); callers do that once their own updates are finished.
void TransferCoordinator::removeStagedItems(const QSet<QString> &ids) {
    m_stagedItems.removeIf([&](const TransferFileMeta &item) { return ids.contains(item.id()); });
}

// The staged list is copied into the send at the call, so edits made while it runs do not alter
// what is sent.
QCoro::Task<TransferSession> TransferCoordinator::sendStagedToPeer(PeerDevice peer,
                                                                   std::optional<QString> pin) {
    return sendItemsToPeer(std::move(peer), m_stagedItems, std::move(pin), {.clearStagedOnSuccess = true});
}

// Runs one send from start to end: registers its cancel token, lists its progress, then takes it
// off the active list whatever the outcome. The coordinator can be destroyed at any co_await, so
// everything needed afterwards is held in locals and `alive` is checked before members are touched
// again.
QCoro::Task<TransferSession> TransferCoordinator::sendItemsToPeer(PeerDevice peer,
                                                                  QList<TransferFileMeta> items,
                                                                  std::optional<QString> pin,
                                                                  SendOptions options) {
    // Since this is a coroutine, the caller meets this exception when it awaits the task.
    // textRules in transfer_error.cpp looks for this very wording to arrive at engineNotReady, so
    // change both together.
    if (!m_selfDevice)
        throw std::logic_error("transfer engine is not ready");
    const QPointer<TransferCoordinator> alive(this);
    // A token supplied by the caller is used as it is, which lets a multi-target send cancel this
    // one through its own handle.
    const std::shared_ptr<CancelToken> token =
        options.cancelToken ? options.cancelToken : std::make_shared<CancelToken>();
    // Shared between onUpdate, which changes the current id, and the code after the wait, which
    // needs both ids to clean up.
    const auto ids = std::make_shared<SendIds>();
    ids->provisional = outgoingSendId();
    ids->current = ids->provisional;
    m_cancelTokens.insert(ids->provisional, token);
    // A PIN given by the caller wins over the one remembered for this fingerprint.
    if (!pin && m_peerPins.contains(peer.fingerprint()))
        pin = m_peerPins.value(peer.fingerprint());

    const auto onUpdate = [alive, ids, onProgress = options.onProgress](const TransferSession &session) {
        if (!alive)
            return;
        TransferCoordinator &self = *alive;
        // The receiver's session id replaces the provisional one, once per send.
        if (!session.sessionId().isEmpty() && ids->current == ids->provisional) {
            // The entry under the provisional id must go before the update is stored under the new
            // one, or the same send would be listed twice.
            self.m_activeSessions.removeIf(
                [&](const TransferSession &entry) { return entry.sessionId() == ids->provisional; });
            // The token moves along with the id, so cancelling by the id now shown still finds it.
            // If no token is registered any more, take() yields null and nothing is inserted.
            if (const std::shared_ptr<CancelToken> moved = self.m_cancelTokens.take(ids->provisional))
                self.m_cancelTokens.insert(session.sessionId(), moved);
            // From here on the two ids differ, which keeps this block from running again.
            ids->current = session.sessionId();
        }
        const TransferSession snapshot =
            session.sessionId().isEmpty() ? session.copyWith({.sessionId = ids->provisional}) : session;
        self.upsertSession(snapshot);
        if (onProgress)
            onProgress(snapshot);
        detach(PlatformBridge::updateTransferIsland(session), "transfer island");
    };
    const auto paced = std::make_shared<SnapshotPacer>(onUpdate);

    // This local reference keeps the client alive through the wait, even if the coordinator lets
    // go of its own.
    const std::shared_ptr<const LanTransferClient> client = m_client;
    std::optional<TransferSession> sent;
    // The exception is held rather than handled in the catch block, so that success and failure
    // both pass through the pacer clearing and the `alive` check below.
    std::exception_ptr failure;
    try {
        auto sending = client->sendFiles({
            .cancelToken = token,
            .files = items,
            .onUpdate = [paced](const TransferSession &session) { paced->offer(session); },
            .pin = pin,
            .self = *m_selfDevice,
            .target = peer,
        });
        sent = co_await sending;
    } catch (...) {
        failure = std::current_exception();
    }
    // The send's own end follows; progress held back from before it would bring the send back.
    paced->clear();
    // With the coordinator gone there is nothing left to update, so the caller just gets the plain
    // result or the original exception. `sent` is set whenever `failure` is null.
    if (!alive) {
        if (failure)
            std::rethrow_exception(failure);
        co_return *sent;
    }
    // Removes the send under each id it may be listed by: the provisional one if the receiver
    // never answered, the current one if it did, and the one in the result. The foreground service
    // is synced only after the send has left both containers.
    const auto dropSend = [&](const QString &resultId) {
        m_activeSessions.removeIf([&](const TransferSession &entry) {
            return entry.sessionId() == ids->provisional || entry.sessionId() == ids->current ||
                   entry.sessionId() == resultId;
        });
        m_cancelTokens.remove(ids->provisional);
        m_cancelTokens.remove(ids->current);
        syncForegroundService();
    };
    if (failure) {
        // A failed send has no result to take an id from, so the two ids in `ids` do the matching.
        dropSend(QString());
        Q_EMIT changed();
        std::rethrow_exception(failure);
    }

    // A result without a session id takes the last one known, which is still the provisional id if
    // the receiver never gave its own.
    TransferSession result =
        sent->sessionId().isEmpty() ? sent->copyWith({.sessionId = ids->current}) : *sent;
    // The final state skips the pacer and goes straight to the list and the progress callback.
    // This has to come before dropSend, which removes the entry again.
    upsertSession(result);
    if (options.onProgress)
        options.onProgress(result);
    dropSend(result.sessionId());
    co_await PlatformBridge::updateTransferIsland(result);
    // The wait above may have outlived the coordinator, so the check is repeated before members
    // are used.
    if (!alive)
        co_return result;
    if (isTerminal(result.status())) {
        // The island is shared by all sends, so it is dismissed only when no other one is still
        // active.
        if (m_activeSessions.isEmpty())
            detach(PlatformBridge::dismissTransferIsland(), "transfer island");
        // Only what was sent leaves the staging list: items staged meanwhile stay.
        if (result.status() == TransferStatus::completed && options.clearStagedOnSuccess)
            removeStagedItems(idsOf(items));
    }
    Q_EMIT changed();
    co_return result;
}

QCoro::Task<MultiTargetSendBatch> TransferCoordinator::sendStagedToPeers(QList<PeerDevice> peers) {
    return sendItemsToPeers(std::move(peers), m_stagedItems);
}

// Sends the same items to several peers through the orchestrator, which calls sendOne for a
// target; sendOne in turn goes through sendItemsToPeer. Batch progress comes back through
// upsertBroadcast.
QCoro::Task<MultiTargetSendBatch> TransferCoordinator::sendItemsToPeers(QList<PeerDevice> peers,
                                                                        QList<TransferFileMeta> items) {
    if (!m_selfDevice)
        throw std::logic_error("transfer engine is not ready");
    const QPointer<TransferCoordinator> alive(this);
    OrderedMap<TransferFileMeta> files;
    for (const TransferFileMeta &item : items)
        files.insert(item.id(), item);
    const auto onUpdate = [alive](const MultiTargetSendBatch &update) {
        if (alive)
            alive->upsertBroadcast(update);
    };
    const QString batchId = broadcastId();
    // Each target is sent to like a single send: listed, recorded in the history and cancellable.
    const auto sendOne =
        [alive, items,
         batchId](const PeerDevice &target, std::shared_ptr<CancelToken> cancelToken,
                  MultiTargetSendOrchestrator::ProgressCallback onProgress) -> QCoro::Task<TransferSession> {
        if (!alive)
            throw std::logic_error("transfer engine is not ready");
        // Until its receiver answers, a target shows the batch's own session id: its Cancel must find the
        // token under that id too.
        const QString waitingId = batchId + u'_' + multiTargetKeyForPeer(target);
        // A copy in the coroutine's own frame, because `alive` belongs to the closure and may be
        // gone after the wait.
        const QPointer<TransferCoordinator> owner = alive;
        // sendItemsToPeer registers the same token under its provisional id, so cancelling by
        // either id stops the same send.
        owner->m_cancelTokens.insert(waitingId, cancelToken);
        // Nothing of the closure is touched after the wait: the orchestrator may drop it by then.
        auto sending = alive->sendItemsToPeer(
            target, items, std::nullopt,
            {.cancelToken = std::move(cancelToken), .onProgress = std::move(onProgress)});
        std::optional<TransferSession> result;
        // Holding the exception lets the waiting id be unregistered after a failure as well as
        // after a success.
        std::exception_ptr failure;
        try {
            result = co_await sending;
        } catch (...) {
            failure = std::current_exception();
        }
        if (owner)
            owner->m_cancelTokens.remove(waitingId);
        if (failure)
            std::rethrow_exception(failure);
        co_return *result;
    };
    // Being static, it outlives any batch that is suspended in send().
    static const MultiTargetSendOrchestrator orchestrator;
    auto sending = orchestrator.send(batchId, files, onUpdate, sendOne, std::move(peers));
    MultiTargetSendBatch batch = co_await sending;
    // Items leave the staging list only here, once the batch as a whole is completed. The single
    // sends do not set clearStagedOnSuccess, and with any other batch status the items stay
    // staged.
    if (alive && batch.status() == MultiTargetSendStatus::completed) {
        removeStagedItems(idsOf(items));
        Q_EMIT changed();
    }
    co_return batch;
}

// Keeps m_broadcasts to running batches, one entry per id. A terminal update removes its entry, or
// adds nothing if the batch was never listed.
void TransferCoordinator::upsertBroadcast(const MultiTargetSendBatch &batch) {
    const auto existing =
        std::find_if(m_broadcasts.begin(), m_broadcasts.end(),
                     [&](const MultiTargetSendBatch &entry) { return entry.id() == batch.id(); });
    if (batch.isTerminal()) {
        if (existing != m_broadcasts.end())
            m_broadcasts.erase(existing);
    } else if (existing != m_broadcasts.end()) {
        *existing = batch;
    } else {
        m_broadcasts.append(batch);
    }
    Q_EMIT changed();
}

// Replaces any running server: the old one is stopped first, then a new one is built from the
// current staged items and settings. The server's callbacks go through `alive`, so a late upload
// after the coordinator is gone is dropped.
QCoro::Task<> TransferCoordinator::startWebDrop(WebDropMode mode, std::optional<QString> pin) {
    const QPointer<TransferCoordinator> alive(this);
    co_await stopWebDrop();
    if (!alive)
        co_return;
    // The Web Drop tab builds its link from the first address.
    if (m_lanAddresses.isEmpty())
        m_lanAddresses = m_options.listLanAddresses();
    auto server = std::make_unique<WebDropServer>(WebDropServer::Options{
        .alias = deviceAlias(),
        .files = m_stagedItems,
        .mode = mode,
        .onFile =
            [alive](const QString &savedPath, qint64 size) {
                if (alive)
                    alive->onWebDropFile(savedPath, size);
            },
        .onText =
            [alive](const QString &text) {
                if (alive)
                    alive->onWebDropText(text);
            },
        .pin = pin,
        .saveDir = saveDir(),
    });
    // Nothing restarts after a shutdown.
    if (m_isShutdown)
        co_return;
    // The server becomes a member only after start() returns; if that throws, m_webDropServer
    // stays empty.
    server->start();
    m_webDropServer = std::move(server);
    Q_EMIT changed();
}

QCoro::Task<> TransferCoordinator::stopWebDrop() {
    // Moving the server out first leaves the member empty before stop() runs. A second call finds
    // nothing to stop and only emits changed().
    if (const std::unique_ptr<WebDropServer> running = std::move(m_webDropServer))
        running->stop();
    Q_EMIT changed();
    co_return;
}

// Newest line first; beyond webDropActivityLimit the oldest lines fall off the end.
void TransferCoordinator::addWebDropActivity(QString line) {
    m_webDropActivity.prepend(std::move(line));
    if (m_webDropActivity.size() > webDropActivityLimit)
        m_webDropActivity.resize(webDropActivityLimit);
}

// The activity line counts characters while the history stores UTF-8 bytes: "你好" shows as 2 字 but
// is recorded as 6 bytes.
void TransferCoordinator::onWebDropText(const QString &text) {
    addWebDropActivity(u"收到文本 · "_qs + QString::number(text.size()) + u" 字"_qs);
    m_lastReceivedText = text;
    // Counts up even when the same text arrives twice, where m_lastReceivedText alone would show
    // no difference.
    ++m_receivedTextSeq;
    recordWebHistory(u"文本消息"_qs, QString(), text.toUtf8().size(), text);
    Q_EMIT changed();
}

void TransferCoordinator::onWebDropFile(const QString &savedPath, qint64 size) {
    const QString name = QFileInfo(savedPath).fileName();
    // peerText is applied to the name only for this display line; the history and the outcome
    // below take the file name unchanged.
    addWebDropActivity(u"收到文件 "_qs + peerText(name) + u" · "_qs + QString::number(size) + u" B"_qs);
    recordWebHistory(name, savedPath, size);
    publishReceiveOutcome({
        .peerAlias = browserAlias,
        .fileName = name,
        .fileCount = 1,
        .totalBytes = size,
        .savedPaths = {savedPath},
        .status = TransferStatus::completed,
    });
    detach(PlatformBridge::scanMediaFile(savedPath), "media scan");
    Q_EMIT changed();
}

// Records one received item as a success. Text arrives with an empty savedPath, which becomes an
// empty path list rather than a list holding one empty string.
void TransferCoordinator::recordWebHistory(const QString &primaryName, const QString &savedPath,
                                           qint64 totalBytes, std::optional<QString> textPreview) {
    insertHistory(TransferHistoryRecord({
        .id = u"web_"_qs + microsecondsNow(),
        .direction = TransferDirection::receive,
        .peerAlias = browserAlias,
        .peerFingerprint = QString(),
        .peerDeviceType = DeviceType::web,
        .fileCount = 1,
        .totalBytes = totalBytes,
        .primaryName = primaryName,
        .savedPaths = savedPath.isEmpty() ? QStringList() : QStringList{savedPath},
        .textPreview = std::move(textPreview),
        .timestamp = QDateTime::currentDateTime(),
        .succeeded = true,
        .isWebDrop = true,
    }));
}

} // namespace ondrix
