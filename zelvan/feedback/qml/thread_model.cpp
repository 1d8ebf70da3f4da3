/*
 * Turns a ticket's thread into list rows and sends the replies written below it. load() and send()
 * start coroutines that hold the model through a QPointer and own copies of the client, key and
 * ids, so the page may close while a request runs. A loaded thread goes through show() to
 * entriesOf() and setEntries(), which touches only the rows that differ. A sent reply is not added
 * to the rows here: send() ends with a load that brings it back from the service.
 */
#include "zelvan/feedback/qml/thread_model.h"

#include "zelvan/core/error_text.h"
#include "zelvan/core/install_key.h"
#include "zelvan/feedback/qml/feedback_page_log.h"
#include "zelvan/feedback/ticket_time.h"

#include <QPointer>

// Each message is compared with the one just before it, not with the last separator, so a long run
// of close messages shares one separator. With times 1000, 1299 and 1599 the gaps are 299 and 300,
// so separators stand before the first and the third message. A message that is not later than the
// one before it gets none, and that check also keeps the unsigned subtraction from wrapping.
QList<ZelvanThreadEntries::Entry>
ZelvanThreadEntries::entriesOf(const ZelvanTicketThread &thread,
                               const std::function<QString(const ZelvanTicketMessage &, int)> &imageUrl) {
    QList<Entry> entries;
    const ZelvanTicketMessage *previous = nullptr;
    for (const ZelvanTicketMessage &message : thread.messages) {
        // The difference of two later times always fits unsigned, whatever the service sent.
        if (!previous || (message.createdAt > previous->createdAt &&
                          quint64(message.createdAt) - quint64(previous->createdAt) > 299))
            entries.append({.separator = true, .time = zelvanTicketSeparatorTime(message.createdAt)});
        QStringList attachments;
        for (int position = 0; position < message.uploads.size(); ++position)
            attachments << imageUrl(message, position);
        entries.append({.separator = false,
                        .time = {},
                        .fromUser = message.fromUser(),
                        .content = message.content,
                        .attachments = attachments});
        previous = &message;
    }
    return entries;
}

void ZelvanThreadEntries::setEntries(const QList<Entry> &entries) {
    // Rows are matched by position. Going from 5 rows to 7 with the first five equal emits no
    // dataChanged and inserts rows 5 to 6; going from 5 to 3 removes rows 3 to 4.
    const qsizetype common = std::min(entries.size(), m_entries.size());
    for (qsizetype row = 0; row < common; ++row) {
        if (m_entries.at(row) == entries.at(row))
            continue;
        m_entries[row] = entries.at(row);
        Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
    if (entries.size() > m_entries.size()) {
        // The last row is inclusive, hence the - 1, and the list may change only between the begin
        // and end calls, or attached views lose track of the rows.
        beginInsertRows({}, int(m_entries.size()), int(entries.size()) - 1);
        m_entries.append(entries.mid(m_entries.size()));
        endInsertRows();
    } else if (entries.size() < m_entries.size()) {
        beginRemoveRows({}, int(entries.size()), int(m_entries.size()) - 1);
        m_entries.resize(entries.size());
        endRemoveRows();
    }
}

int ZelvanThreadEntries::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ZelvanThreadEntries::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case SeparatorRole:
        return entry.separator;
    case TimeRole:
        return entry.time;
    case FromUserRole:
        return entry.fromUser;
    case ContentRole:
        return entry.content;
    case AttachmentsRole:
        return entry.attachments;
    default:
        return {};
    }
}

QHash<int, QByteArray> ZelvanThreadEntries::roleNames() const {
    return {{SeparatorRole, "separator"},
            {TimeRole, "time"},
            {FromUserRole, "fromUser"},
            {ContentRole, "content"},
            {AttachmentsRole, "attachments"}};
}

ZelvanThreadModel::ZelvanThreadModel(QObject *parent)
    : ZelvanFeedbackPageModel(parent)
    , m_requestKey(zelvanRequestKey()) {}

// Only stores the id. componentComplete() does the first load, after QML has set the initial
// properties; a later change needs its own load().
void ZelvanThreadModel::setTicketId(qint64 id) {
    m_ticketId = id;
    Q_EMIT configChanged();
}

QString ZelvanThreadModel::title() const {
    return m_thread ? m_thread->title : ticketStrings().myFeedback;
}

void ZelvanThreadModel::setReply(const QString &reply) {
    // Cut before comparing, so text that differs only past the limit changes nothing.
    if (reply.left(maxReplyLength) == m_reply)
        return;
    m_reply = reply.left(maxReplyLength);
    Q_EMIT changed();
}

void ZelvanThreadModel::show(const ZelvanTicketThread &thread) {
    m_thread = thread;
    const std::shared_ptr<ZelvanFeedbackApi> client = api();
    m_entries.setEntries(
        ZelvanThreadEntries::entriesOf(thread, [&](const ZelvanTicketMessage &message, int k) {
            return client->imageUrl(installKey(), m_ticketId, message.id, k);
        }));
}

void ZelvanThreadModel::load(bool stickToBottom) {
    // The lambda captures nothing because the closure is gone once load() returns, while
    // parameters live in the coroutine's frame until it ends. Each load takes its number when it
    // starts: if loads 1 and 2 run together and 2 answers first, m_loadShown becomes 2 and the
    // answer to 1 is dropped.
    [[maybe_unused]] const QCoro::Task<> running =
        [](QPointer<ZelvanThreadModel> self, std::shared_ptr<ZelvanFeedbackApi> api, QString key, qint64 id,
           quint64 sequence, bool toEnd) -> QCoro::Task<> {
        std::optional<ZelvanTicketThread> thread;
        try {
            thread = co_await api->thread(key, id);
        } catch (...) {
            qCDebug(lcFeedbackPage) << "loading the thread failed:"
                                    << zelvanErrorText(std::current_exception());
        }
        // An answer older than the one on screen is dropped.
        if (!self || sequence < self->m_loadShown)
            co_return;
        self->m_loadShown = sequence;
        // A failure replaces the page with the failed state only while no thread is held;
        // otherwise the thread stays on screen and a toast tells of it.
        if (thread) {
            self->show(*thread);
            self->m_loading = false;
            self->m_failed = false;
        } else if (!self->m_thread) {
            self->m_loading = false;
            self->m_failed = true;
        } else {
            Q_EMIT self->toast(self->ticketStrings().loadFailed);
        }
        Q_EMIT self->changed();
        // Comes after show() has updated the rows, so the end to scroll to includes the new
        // messages.
        if (thread && toEnd)
            Q_EMIT self->scrollToEnd();
        Q_EMIT self->loadFinished();
    }(this, api(), installKey(), m_ticketId, ++m_loadsStarted, stickToBottom);
}

void ZelvanThreadModel::pickImages() {
    // A successful send clears the whole image list, so an image added meanwhile would be lost
    // unsent.
    if (m_sending)
        return;
    ZelvanFeedbackPageModel::pickImages(
        [](ZelvanFeedbackPageModel &page) { Q_EMIT page.toast(page.ticketStrings().imageUploadFailed); });
}

void ZelvanThreadModel::send() {
    const QString text = m_reply.trimmed();
    if (m_sending || (text.isEmpty() && images()->rowCount() == 0))
        return;
    // Set before the coroutine starts, so a second call returns early until this send has ended.
    m_sending = true;
    Q_EMIT changed();
    [[maybe_unused]] const QCoro::Task<> running =
        [](QPointer<ZelvanThreadModel> self, std::shared_ptr<ZelvanFeedbackApi> api,
           ZelvanFeedbackResponse response) -> QCoro::Task<> {
        // Ends a failed send. The reply text, the images and the request key are left alone, so
        // the next send() repeats the request under the same key.
        const auto stop = [&self](const QString &toast) {
            if (!self)
                return;
            self->m_sending = false;
            Q_EMIT self->changed();
            Q_EMIT self->toast(toast);
        };
        try {
            response.uploads = co_await zelvanUploadPending(self->images(), api, response.installKey);
        } catch (...) {
            qCDebug(lcFeedbackPage) << "uploading the images failed:"
                                    << zelvanErrorText(std::current_exception());
            // The strings belong to the model, so they are read only while it exists; without it
            // stop() ignores the text.
            co_return stop(self ? self->ticketStrings().imageUploadFailed : QString());
        }
        bool answered = true;
        try {
            co_await api->respond(response);
        } catch (...) {
            qCDebug(lcFeedbackPage) << "sending the reply failed:"
                                    << zelvanErrorText(std::current_exception());
            answered = false;
        }
        // The request has run whether or not the page is still open; only the updates of the model
        // are skipped.
        if (!self)
            co_return;
        if (!answered)
            co_return stop(self->ticketStrings().loadFailed);
        // Renewed only after an answer, so that the next reply counts as a new request.
        self->m_requestKey = zelvanRequestKey();
        self->m_reply.clear();
        self->images()->clear();
        self->m_sending = false;
        Q_EMIT self->changed();
        self->load(true);
    }(this, api(),
                                            {.installKey = installKey(),
                                             .id = m_ticketId,
                                             .message = text,
                                             .requestKey = m_requestKey,
                                             .uploads = {}});
}
