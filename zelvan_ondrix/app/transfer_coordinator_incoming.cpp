// The coordinator's incoming side: decisions on incoming requests, the sessions of both directions, the
// history and the receive-outcome notice.

#include "zelvan_ondrix/app/app_log.h"
#include "zelvan_ondrix/app/detached_task.h"
#include "zelvan_ondrix/app/local_ids.h"
#include "zelvan_ondrix/app/peer_list.h"
#include "zelvan_ondrix/app/persisted_state.h"
#include "zelvan_ondrix/app/transfer_coordinator.h"
#include "zelvan_ondrix/app/transfer_error.h"
#include "zelvan_ondrix/platform/platform_bridge.h"
#include "zelvan_ondrix/platform/transfer_foreground_service.h"
#include "zelvan_ondrix/services/host_services.h"
#include "zelvan_transfer/core/protocol/json_value.h"
#include "zelvan_transfer/engine/transfer/lan_transfer_server.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace ondrix {

using namespace transfer;

namespace {

// Files without a saved path are left out, so the result can be shorter than the session's file
// list, or empty.
QStringList savedPathsOf(const TransferSession &session) {
    QStringList saved;
    for (const auto &[id, progress] : session.progressByFile())
        if (progress.savedPath())
            saved << *progress.savedPath();
    return saved;
}

// Null for a session without files. The pointer leads into the session and must not outlive it.
const TransferFileMeta *firstItem(const TransferSession &session) {
    return session.files().isEmpty() ? nullptr : &session.files().begin()->second;
}

// Waits for the answer to a pending request; the waiting coroutine resumes on a later turn of the loop.
class DecisionAwaiter {
public:
    explicit DecisionAwaiter(IncomingDecision decision)
        : m_decision(std::move(decision)) {}

    // The answer may be there already: a slot on `changed` or `attentionNeeded` can respond before
    // decideIncoming() gets to its wait. The coroutine then goes on without suspending.
    bool await_ready() {
        m_answer = m_decision.result();
        return m_answer.has_value();
    }
    void await_suspend(std::coroutine_handle<> waiting) {
        // Capturing `this` works because the awaiter lives in the suspended coroutine's frame,
        // which stays until the resume. Resuming through the event loop lets settleIncoming() and
        // its caller finish before the server's side continues.
        m_decision.onResult([this, waiting](bool accept) {
            m_answer = accept;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    // The answer is set on both ways here: by await_ready(), or by the callback before it queues
    // the resume.
    bool await_resume() const { return *m_answer; }

private:
    IncomingDecision m_decision;
    std::optional<bool> m_answer;
};

} // namespace

// Requests are appended as they arrive, so the first is the one that has waited longest. The
// pointer holds only until the list next changes.
const IncomingRequest *TransferCoordinator::pendingIncoming() const {
    return m_pendingRequests.isEmpty() ? nullptr : &m_pendingRequests.first();
}

// Ends in one of three ways: accepted at once by the settings, answered through
// respondToIncoming(), or refused when the timer or the destructor settles it. After the wait it
// touches no member, so it can still finish once the coordinator is gone.
QCoro::Task<bool> TransferCoordinator::decideIncoming(PeerDevice peer, OrderedMap<TransferFileMeta> files,
                                                      std::optional<QString> presentedFingerprint) {
    if (acceptsWithoutAsking(*m_settings, peer, presentedFingerprint))
        co_return true;

    // The copy stored in the list and the one awaited below stand for the same decision, so
    // completing the first wakes this coroutine.
    const IncomingDecision decision;
    // The counter only goes up, giving "incoming_1", "incoming_2" and so on, so a late timer or
    // answer cannot match a newer request.
    const QString id = u"incoming_"_qs + QString::number(m_nextRequestNumber++);
    m_pendingRequests.append({id, PendingIncomingRequest({std::move(peer), std::move(files), decision})});
    // The server declines once its decision time-out has passed; the request then leaves the list, so
    // that a late answer neither reaches another request nor adds trust.
    QTimer::singleShot(m_options.decisionTimeout, this, [this, id] {
        // When the user has already answered, the id is no longer found, and the timer passes
        // without a second answer or signal.
        if (settleIncoming(id, false))
            Q_EMIT changed();
    });
    Q_EMIT changed();
    Q_EMIT attentionNeeded();
    co_return co_await DecisionAwaiter(decision);
}

bool TransferCoordinator::settleIncoming(const QString &requestId, bool accept) {
    const auto request =
        std::find_if(m_pendingRequests.cbegin(), m_pendingRequests.cend(),
                     [&](const IncomingRequest &pending) { return pending.id == requestId; });
    if (request == m_pendingRequests.cend())
        return false;
    // The decision is copied out first because erasing invalidates `request`. The entry leaves the
    // list before the answer is given, so code that runs on the answer no longer finds it pending.
    // `requestId` may refer into the erased entry and is not used after that.
    const IncomingDecision decision = request->request.decision();
    m_pendingRequests.erase(request);
    decision.complete(accept);
    return true;
}

// Trust counts only together with acceptance. It is saved before the request is settled, because
// the peer is read from the list entry that settling removes.
void TransferCoordinator::respondToIncoming(const QString &requestId, bool accept, bool trust) {
    const auto request =
        std::find_if(m_pendingRequests.cbegin(), m_pendingRequests.cend(),
                     [&](const IncomingRequest &pending) { return pending.id == requestId; });
    if (request == m_pendingRequests.cend() || request->request.decision().result())
        return;
    // The settings take the trust at once; the file is written behind it.
    if (accept && trust)
        detach(updateSettings(withTrustedPeer(*m_settings, request->request.peer())),
               "saving the trusted device");
    settleIncoming(requestId, accept);
    Q_EMIT changed();
}

// Takes in one snapshot: a known session id replaces its entry, a new one is appended. A final
// snapshot moves the session to the history and drops its entry and its cancel token.
void TransferCoordinator::upsertSession(const TransferSession &session) {
    const auto sameId = [&](const TransferSession &entry) {
        return entry.sessionId() == session.sessionId();
    };
    const auto existing = std::find_if(m_activeSessions.begin(), m_activeSessions.end(), sameId);
    if (existing != m_activeSessions.end())
        *existing = session;
    else
        m_activeSessions.append(session);
    if (isTerminal(session.status())) {
        // The direction is part of the key because the server and the sends both report here: a
        // device that sends to itself can have one session id in both directions, and each gets
        // its own record. A repeated final snapshot finds its key and adds nothing.
        const QString key = session.sessionId() + u'_' + enumName(session.direction());
        if (!m_recordedTerminalKeys.contains(key)) {
            m_recordedTerminalKeys.insert(key);
            recordSessionHistory(session);
        }
        m_activeSessions.removeIf(sameId);
        m_cancelTokens.remove(session.sessionId());
    }
    // Comes after the removal, so that the service does not count a session that has just ended.
    syncForegroundService();
    Q_EMIT changed();
}

// Both directions get a history record, but only a receive can produce a text to read or an
// outcome notice. It does not emit `changed` itself; upsertSession() does so once everything is in
// place.
void TransferCoordinator::recordSessionHistory(const TransferSession &session) {
    const QStringList saved = savedPathsOf(session);
    const TransferFileMeta *first = firstItem(session);
    const bool receive = session.direction() == TransferDirection::receive;
    if (receive && first && first->isText() && session.status() == TransferStatus::completed) {
        m_lastReceivedText = first->preview();
        // The counter tells two equal texts apart: receiving "hello" twice leaves the text the
        // same but moves the number from 1 to 2.
        ++m_receivedTextSeq;
        Q_EMIT attentionNeeded();
    }
    insertHistory(TransferHistoryRecord({
        .id = session.sessionId() + u'_' + microsecondsNow(),
        .direction = session.direction(),
        .peerAlias = session.peer().alias(),
        .peerFingerprint = session.peer().fingerprint(),
        .peerDeviceType = session.peer().deviceType(),
        .fileCount = session.files().size(),
        .totalBytes = session.totalBytes(),
        .primaryName = first ? first->fileName() : QString(),
        .savedPaths = saved,
        .textPreview = first && first->isText() ? first->preview() : std::nullopt,
        .timestamp = QDateTime::currentDateTime(),
        .succeeded = session.status() == TransferStatus::completed,
        .isWebDrop = false,
    }));
    if (!receive)
        return;
    ReceiveOutcomeNotice::Fields notice{
        .peerAlias = session.peer().alias(),
        .fileName = first ? first->fileName() : QString(),
        .fileCount = int(session.files().size()),
        .totalBytes = session.totalBytes(),
        .savedPaths = saved,
        .status = session.status(),
    };
    if (session.status() == TransferStatus::completed) {
        for (const QString &path : saved)
            detach(PlatformBridge::scanMediaFile(path), "media scan");
        // A completed receive that saved nothing, such as a pure text, gives no notice. A failed
        // one gives a notice even without saved paths, and any other final status gives none.
        if (!saved.isEmpty())
            publishReceiveOutcome(std::move(notice));
    } else if (session.status() == TransferStatus::failed) {
        const ReportedFailure failure = reportedFailure(session);
        notice.errorMessage = failure.text;
        notice.errorKind = failure.kind;
        publishReceiveOutcome(std::move(notice));
    }
}

void TransferCoordinator::insertHistory(TransferHistoryRecord record) {
    insertNewestFirst(*m_history, std::move(record), historyLimit);
    persistHistory();
}

void TransferCoordinator::persistHistory() {
    // Not awaited: a failed write leaves the history in memory, and the next change rewrites the file.
    HostServices &services = m_services;
    // The job shares the list and reads it when it runs, so several quick changes are all in the
    // file after the last write.
    detach(services.historyQueue().run([&services, history = m_history]() -> QCoro::Task<> {
        co_await services.historyFile().writeText(QString::fromUtf8(historyFileText(*history)));
    }),
           "writing the history");
}

// A new notice replaces the one before it. The counter goes up each time and is not reset on
// dismissal, so a reader can tell a new notice from one it has already handled.
void TransferCoordinator::publishReceiveOutcome(ReceiveOutcomeNotice::Fields fields) {
    fields.id = u"receive_"_qs + microsecondsNow();
    m_receiveOutcome.emplace(std::move(fields));
    ++m_receiveOutcomeSeq;
}

void TransferCoordinator::syncForegroundService() {
    m_foregroundService->syncActiveSessions(m_activeSessions);
}

// The id may belong to a send, which has a token, or to a receive, which the server knows, so both
// are tried. A throwing token is only logged, so that the server is still asked. The session's
// entry stays until a final snapshot reaches upsertSession().
void TransferCoordinator::cancelSession(const QString &sessionId) {
    if (const std::shared_ptr<CancelToken> token = m_cancelTokens.value(sessionId)) {
        try {
            token->cancel();
        } catch (const std::exception &error) {
            qCDebug(lcOndrixApp) << "cancelling" << sessionId << "failed:" << error.what();
        }
    }
    if (m_server)
        m_server->cancelSession(sessionId);
}

void TransferCoordinator::clearHistory() {
    // Emptied in place and not replaced, because writes already queued share this list and would
    // otherwise put the old records back into the file.
    m_history->clear();
    persistHistory();
    Q_EMIT changed();
}

void TransferCoordinator::dismissReceiveOutcome() {
    if (!m_receiveOutcome)
        return;
    m_receiveOutcome.reset();
    Q_EMIT changed();
}

} // namespace ondrix
