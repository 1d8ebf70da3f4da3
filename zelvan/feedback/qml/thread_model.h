#pragma once

#include "zelvan/feedback/qml/feedback_page_model.h"

#include <QAbstractListModel>
#include <QQmlParserStatus>

// The entries of a thread: a time separator before the first message and before each message that comes
// 300 s or more after the one before it, then the message. Rows: separator, time, fromUser, content,
// attachments (the addresses of the message's pictures).
class ZelvanThreadEntries : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { SeparatorRole = Qt::UserRole + 1, TimeRole, FromUserRole, ContentRole, AttachmentsRole };

    struct Entry {
        bool separator = false;
        QString time;
        bool fromUser = false;
        QString content;
        QStringList attachments;

        bool operator==(const Entry &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    static QList<Entry> entriesOf(const ZelvanTicketThread &thread,
                                  const std::function<QString(const ZelvanTicketMessage &, int)> &imageUrl);
    // Changes the rows in place: rows whose entry changed, then rows added or removed at the end.
    void setEntries(const QList<Entry> &entries);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Entry> m_entries;
};

// One ticket's conversation and the reply bar. The reply keeps its request key until it is answered, so
// a retry after a lost answer is not posted twice; an older load never replaces a newer one.
class ZelvanThreadModel : public ZelvanFeedbackPageModel, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(qint64 ticketId READ ticketId WRITE setTicketId NOTIFY configChanged)
    Q_PROPERTY(ZelvanThreadEntries *entries READ entries CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString reply READ reply WRITE setReply NOTIFY changed)
    Q_PROPERTY(QString requestKey READ requestKey NOTIFY changed)

public:
    static constexpr int maxReplyLength = 2000;

    explicit ZelvanThreadModel(QObject *parent = nullptr);

    qint64 ticketId() const { return m_ticketId; }
    void setTicketId(qint64 id);
    ZelvanThreadEntries *entries() { return &m_entries; }
    // The thread's title once one is held, else "My feedback".
    QString title() const;
    bool loading() const { return m_loading; }
    bool failed() const { return m_failed; }
    bool closed() const { return m_thread && m_thread->status == 2; }
    bool sending() const { return m_sending; }
    const QString &reply() const { return m_reply; }
    void setReply(const QString &reply);
    const QString &requestKey() const { return m_requestKey; }

    Q_INVOKABLE void load(bool stickToBottom = false);
    // How wide a message may be in a list of the given width: 0.68 of it, from 160 to 520.
    Q_INVOKABLE qreal bubbleWidth(qreal available) const {
        return std::clamp(0.68 * available, 160.0, 520.0);
    }
    Q_INVOKABLE void pickImages();
    Q_INVOKABLE void send();

    void classBegin() override {}
    void componentComplete() override { load(true); }

Q_SIGNALS:
    void changed();
    void loadFinished();
    // The newest message should be brought into view.
    void scrollToEnd();

private:
    void show(const ZelvanTicketThread &thread);

    qint64 m_ticketId = 0;
    ZelvanThreadEntries m_entries;
    std::optional<ZelvanTicketThread> m_thread;
    bool m_loading = true;
    bool m_failed = false;
    bool m_sending = false;
    QString m_reply;
    QString m_requestKey;
    quint64 m_loadsStarted = 0;
    quint64 m_loadShown = 0;
};
