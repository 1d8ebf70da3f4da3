/*
 * Loads the user's tickets and shows them as list rows with ready-made texts. load() asks the
 * service in a coroutine, and its answer goes through setTickets(), which updates the rows in
 * place instead of resetting the model. The row roles then derive time, status label and preview
 * from the stored ticket whenever the view reads them. Loads may overlap, so each carries a number
 * that decides whether its answer still counts.
 */
#include "zelvan/feedback/qml/mailbox_model.h"

#include "vekton_ui/core/tokens/tokens.h"
#include "zelvan/core/error_text.h"
#include "zelvan/feedback/qml/feedback_page_log.h"
#include "zelvan/feedback/ticket_time.h"

#include <QPointer>
#include <QRegularExpression>

// Unknown numbers share the colour of pending, in line with how the status is defined.
QColor zelvanTicketStatusColor(const VekTokens &tokens, int status) {
    switch (status) {
    case 1:
        return tokens.success();
    case 2:
        return tokens.textSecondary();
    case 3:
        return tokens.accentColor();
    default:
        return tokens.warning();
    }
}

// Squeezes the snippet onto one line: "a", two line breaks and "b" become "a b". A snippet of
// nothing but white space falls back to the category's name.
QString zelvanTicketPreview(const ZelvanTicketSummary &ticket, const ZelvanFeedbackStrings &strings) {
    static const QRegularExpression whiteSpace(u"\\s+"_qs);
    const QString snippet = QString(ticket.snippet).replace(whiteSpace, u" "_qs).trimmed();
    return snippet.isEmpty() ? strings.categoryName(ticket.category) : snippet;
}

// Both text tables are kept by reference and must outlive the model.
ZelvanTicketListModel::ZelvanTicketListModel(const ZelvanFeedbackStrings &strings,
                                             const ZelvanTicketStrings &ticketStrings, QObject *parent)
    : QAbstractListModel(parent)
    , m_strings(strings)
    , m_ticketStrings(ticketStrings) {}

// Compares by position, not by id. Going from tickets 5, 4 to 6, 5, 4 changes rows 0 and 1 and
// inserts row 2.
void ZelvanTicketListModel::setTickets(const QList<ZelvanTicketSummary> &tickets) {
    const qsizetype common = std::min(tickets.size(), m_tickets.size());
    for (qsizetype row = 0; row < common; ++row) {
        const ZelvanTicketSummary &old = m_tickets.at(row);
        const ZelvanTicketSummary &now = tickets.at(row);
        // Must be worked out before the assignment below, since old refers to the very element
        // that gets overwritten. A field missing here would change without the view noticing.
        const bool same = old.id == now.id && old.title == now.title && old.category == now.category &&
                          old.status == now.status && old.updatedAt == now.updatedAt &&
                          old.unread == now.unread && old.snippet == now.snippet;
        m_tickets[row] = now;
        if (!same)
            Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }
    if (tickets.size() > m_tickets.size()) {
        // The range is inclusive: with two rows held and five arriving, rows 2 to 4 are inserted.
        beginInsertRows({}, int(m_tickets.size()), int(tickets.size()) - 1);
        m_tickets.append(tickets.mid(m_tickets.size()));
        endInsertRows();
    } else if (tickets.size() < m_tickets.size()) {
        beginRemoveRows({}, int(tickets.size()), int(m_tickets.size()) - 1);
        m_tickets.resize(tickets.size());
        endRemoveRows();
    }
}

int ZelvanTicketListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_tickets.size());
}

QVariant ZelvanTicketListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_tickets.size())
        return {};
    const ZelvanTicketSummary &ticket = m_tickets.at(index.row());
    switch (role) {
    case TitleRole:
        return ticket.title;
    case TimeRole:
        return zelvanTicketListTime(ticket.updatedAt);
    case StatusRole:
        // Clamped before narrowing to int: 4294967297 would otherwise wrap to 1 and pass for
        // replied. It becomes 4 instead, which is still an unknown status.
        return int(std::clamp<qint64>(ticket.status, -1, 4));
    case StatusLabelRole:
        return m_ticketStrings.statusLabel(int(std::clamp<qint64>(ticket.status, -1, 4)));
    case UnreadRole:
        return ticket.unread;
    case PreviewRole:
        return zelvanTicketPreview(ticket, m_strings);
    default:
        return {};
    }
}

QHash<int, QByteArray> ZelvanTicketListModel::roleNames() const {
    return {{TitleRole, "title"},   {TimeRole, "time"},
            {StatusRole, "status"}, {StatusLabelRole, "statusLabel"},
            {UnreadRole, "unread"}, {PreviewRole, "preview"}};
}

// The base class is built before m_tickets, so the texts handed over here already exist.
ZelvanMailboxModel::ZelvanMailboxModel(QObject *parent)
    : ZelvanFeedbackPageModel(parent)
    , m_tickets(strings(), ticketStrings()) {}

// Gives 0 for a row that doesn't exist.
qint64 ZelvanMailboxModel::ticketId(int row) const {
    return row >= 0 && row < m_tickets.tickets().size() ? m_tickets.tickets().at(row).id : 0;
}

QColor ZelvanMailboxModel::statusColor(const VekTokens &tokens, int status) const {
    return zelvanTicketStatusColor(tokens, status);
}

// Takes the next number at the call. If loads 1 and 2 overlap and 2 answers first, m_loadShown
// becomes 2 and the late answer 1 is dropped without any signal.
void ZelvanMailboxModel::load() {
    [[maybe_unused]] const QCoro::Task<> running = [](QPointer<ZelvanMailboxModel> self,
                                                      std::shared_ptr<ZelvanFeedbackApi> api, QString key,
                                                      quint64 sequence) -> QCoro::Task<> {
        std::optional<QList<ZelvanTicketSummary>> tickets;
        try {
            tickets = co_await api->mine(key);
        } catch (...) {
            // Only logged here; tickets stays unset, which marks the failure for the code below.
            qCDebug(lcFeedbackPage) << "loading the tickets failed:"
                                    << zelvanErrorText(std::current_exception());
        }
        // An answer older than the one on screen is dropped.
        if (!self || sequence < self->m_loadShown)
            co_return;
        self->m_loadShown = sequence;
        if (tickets) {
            self->m_tickets.setTickets(*tickets);
            self->m_loading = false;
            self->m_failed = false;
        } else if (self->m_tickets.rowCount() == 0) {
            // With no rows to show, the failure becomes the page's state. This includes a mailbox
            // that loaded before and was empty.
            self->m_loading = false;
            self->m_failed = true;
        } else {
            // Tickets already on screen stay there, and the failure is only a toast.
            Q_EMIT self->toast(self->ticketStrings().loadFailed);
        }
        Q_EMIT self->changed();
        // Sent after a failure too, so whoever waits for the load to end is released either way.
        Q_EMIT self->loadFinished();
    }(this, api(), installKey(), ++m_loadsStarted);
}
