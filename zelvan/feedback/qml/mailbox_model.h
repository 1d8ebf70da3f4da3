#pragma once

#include "vekton_ui/core/tokens/tokens.h"
#include "zelvan/feedback/qml/feedback_page_model.h"

#include <QAbstractListModel>
#include <QColor>
#include <QQmlParserStatus>

// The mailbox's tickets in the service's order. Rows: title, time, status, statusLabel, unread, preview.
class ZelvanTicketListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        TimeRole,
        StatusRole,
        StatusLabelRole,
        UnreadRole,
        PreviewRole
    };

    ZelvanTicketListModel(const ZelvanFeedbackStrings &strings, const ZelvanTicketStrings &ticketStrings,
                          QObject *parent = nullptr);

    // Changes the rows in place: rows whose ticket changed, then rows added or removed at the end.
    void setTickets(const QList<ZelvanTicketSummary> &tickets);
    const QList<ZelvanTicketSummary> &tickets() const { return m_tickets; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const ZelvanFeedbackStrings &m_strings;
    const ZelvanTicketStrings &m_ticketStrings;
    QList<ZelvanTicketSummary> m_tickets;
};

// The colour of a ticket status: replied success, closed secondary text, processing accent, else warning.
QColor zelvanTicketStatusColor(const VekTokens &tokens, int status);

// A ticket's preview: its snippet on one line, or the name of its category when it has none.
QString zelvanTicketPreview(const ZelvanTicketSummary &ticket, const ZelvanFeedbackStrings &strings);

// The mailbox: this installation's tickets, loaded when the page is made, by pull-to-refresh, by retry and
// after a thread or a sent form closes. A later load keeps the list on screen while it runs, and an older
// answer never replaces a newer one.
class ZelvanMailboxModel : public ZelvanFeedbackPageModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(ZelvanTicketListModel *tickets READ tickets CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)

public:
    explicit ZelvanMailboxModel(QObject *parent = nullptr);

    ZelvanTicketListModel *tickets() { return &m_tickets; }
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool empty() const { return m_tickets.rowCount() == 0; }

    Q_INVOKABLE void load();
    Q_INVOKABLE qint64 ticketId(int row) const;
    Q_INVOKABLE QColor statusColor(const VekTokens &tokens, int status) const;

    void classBegin() override {}
    void componentComplete() override { load(); }

Q_SIGNALS:
    void changed();
    // A load ended, whatever its outcome.
    void loadFinished();

private:
    ZelvanTicketListModel m_tickets;
    bool m_loading = true;
    bool m_failed = false;
    quint64 m_loadsStarted = 0;
    quint64 m_loadShown = 0;
};
