#pragma once

#include "zelvan/core/api.h"
#include "zelvan/core/app_context.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// One ticket in the list. Status: 0 pending, 1 replied, 2 closed, 3 processing (others count as pending).
struct ZelvanTicketSummary {
    qint64 id = 0;
    QString title;
    QString category;
    qint64 status = 0;
    qint64 updatedAt = 0; // seconds since the epoch; 0 = none
    bool unread = false;
    QString snippet;
};

struct ZelvanTicketMessage {
    qint64 id = 0;
    QString sender;
    QString content;
    QList<qint64> uploads; // attachment ids
    qint64 createdAt = 0;

    bool fromUser() const { return sender == u"user"; }
};

struct ZelvanTicketThread {
    QString title;
    qint64 status = 0;
    QList<ZelvanTicketMessage> messages;
};

// A submit or reply that arrived; it carries nothing else.
struct ZelvanFeedbackResult {};

// A new ticket.
struct ZelvanFeedbackSubmission {
    ZelvanAppContext context;
    QString installKey;
    QString category;
    QString contact;
    QString message;
    QString requestKey;
    QList<qint64> uploads;
};

// The user's answer in a ticket.
struct ZelvanFeedbackResponse {
    QString installKey;
    qint64 id = 0;
    QString message;
    QString requestKey;
    QList<qint64> uploads;
};

// The client of the maker's ticket service: one POST per operation, keyed by the install key. Replies are
// read tolerantly (malformed members take defaults, malformed list elements are dropped); every failure is
// a ZelvanApiError.
class ZelvanFeedbackApi {
public:
    explicit ZelvanFeedbackApi(const QString &baseUrl);

    QCoro::Task<ZelvanFeedbackResult> submit(ZelvanFeedbackSubmission submission);
    // The new attachment's id.
    QCoro::Task<qint64> uploadImage(QString installKey, QByteArray bytes, QString name);
    QCoro::Task<QList<ZelvanTicketSummary>> mine(QString installKey);
    QCoro::Task<ZelvanTicketThread> thread(QString installKey, qint64 id);
    QCoro::Task<ZelvanFeedbackResult> respond(ZelvanFeedbackResponse response);

    // The address of attachment `k` (its place in the message's uploads) of message `m` of ticket `id`.
    QString imageUrl(const QString &installKey, qint64 id, qint64 m, qint64 k) const;

private:
    QCoro::Task<nlohmann::ordered_json> post(const char *path, nlohmann::ordered_json body);

    ZelvanApi m_api;
};
