/*
 * Turns each feedback request into a JSON body, posts it through ZelvanApi and reads the unwrapped
 * data into plain structs. Reading is lenient: absent fields become defaults and list entries that
 * are not objects are dropped. Only uploadImage() insists on its answer, since an image without an
 * id cannot be attached. Failures from ZelvanApi reach the caller unchanged. imageUrl() sends
 * nothing and just builds an address.
 */
#include "zelvan/feedback/feedback_api.h"

#include "zelvan/core/api_error.h"
#include "zelvan/core/json_fields.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace {

using Json = nlohmann::ordered_json;

std::string text(const QString &value) {
    return value.toStdString();
}

// "41,42": the ids in decimal, no spaces.
std::string uploadList(const QList<qint64> &uploads) {
    QStringList ids;
    for (const qint64 id : uploads)
        ids << QString::number(id);
    return text(ids.join(u','));
}

// Returns a reference to one of its arguments, so both must outlive the result. The callers
// therefore keep the reply and the empty object in named locals instead of passing temporaries.
const Json &objectOr(const Json &value, const Json &empty) {
    return value.is_object() ? value : empty;
}

// Returns a copy, or null when the key is absent or `object` is not an object, so callers can test
// the type without looking for the key first.
Json member(const Json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? Json() : *it;
}

bool isTrue(const Json &object, const char *key) {
    const Json value = member(object, key);
    // The type test comes first because get<bool>() throws for other types; 1 and "true" therefore
    // count as false.
    return value.is_boolean() && value.get<bool>();
}

// Reads the comma-separated form that uploadList() writes. Pieces that are not integers are
// skipped: "41, x,42" gives 41 and 42, and an empty string gives no ids. A bare number instead of
// a string gives none either.
QList<qint64> attachmentIds(const Json &upload) {
    QList<qint64> ids;
    if (!upload.is_string())
        return ids;
    for (const QString &piece : zelvanJsonText(upload).value_or(QString()).split(u',')) {
        if (const auto id = zelvanParseInteger(piece))
            ids << *id;
    }
    return ids;
}

ZelvanTicketSummary summaryOf(const Json &ticket) {
    return {.id = zelvanJsonIntMember(ticket, "id"),
            .title = zelvanJsonTextMember(ticket, "title"),
            .category = zelvanJsonTextMember(ticket, "category"),
            .status = zelvanJsonIntMember(ticket, "status"),
            .updatedAt = zelvanJsonIntMember(ticket, "updated_at"),
            .unread = isTrue(ticket, "unread"),
            .snippet = zelvanJsonTextMember(ticket, "snippet")};
}

// A message whose sender is absent or null is taken as the user's own.
ZelvanTicketMessage messageOf(const Json &message) {
    return {.id = zelvanJsonIntMember(message, "id"),
            .sender = zelvanJsonTextMember(message, "sender", u"user"_qs),
            .content = zelvanJsonTextMember(message, "content"),
            .uploads = attachmentIds(member(message, "upload")),
            .createdAt = zelvanJsonIntMember(message, "created_at")};
}

} // namespace

ZelvanFeedbackApi::ZelvanFeedbackApi(const QString &baseUrl)
    : m_api(baseUrl) {}

QCoro::Task<nlohmann::ordered_json> ZelvanFeedbackApi::post(const char *path, nlohmann::ordered_json body) {
    return m_api.post(QString::fromLatin1(path), std::move(body));
}

QCoro::Task<ZelvanFeedbackResult> ZelvanFeedbackApi::submit(ZelvanFeedbackSubmission submission) {
    Json body = Json::object();
    body["install_key"] = text(submission.installKey);
    body["app"] = text(submission.context.app());
    body["version"] = text(submission.context.version());
    body["platform"] = text(submission.context.platform());
    body["category"] = text(submission.category);
    body["contact"] = text(submission.contact);
    body["message"] = text(submission.message);
    // Sent as given. A retry has to carry the same key to be recognised as a repeat, so the caller
    // must hold on to it.
    body["request_key"] = text(submission.requestKey);
    // Without images the member is left out rather than sent as an empty string.
    if (!submission.uploads.isEmpty())
        body["upload"] = uploadList(submission.uploads);
    // The reply data is not needed: returning without an exception is the success signal.
    co_await post("/vek_feedback/ticket/submit", std::move(body));
    co_return ZelvanFeedbackResult{};
}

QCoro::Task<qint64> ZelvanFeedbackApi::uploadImage(QString installKey, QByteArray bytes, QString name) {
    Json body = Json::object();
    body["install_key"] = text(installKey);
    body["name"] = text(name);
    // Image bytes are not valid UTF-8 in general and could not stand in a JSON string. Base64
    // makes four characters of every three bytes, so the body grows by about a third.
    body["content"] = bytes.toBase64().toStdString();
    const Json empty = Json::object();
    const Json data = co_await post("/vek_feedback/ticket/upload", std::move(body));
    const Json annex = member(objectOr(data, empty), "annex_id");
    const auto id = annex.is_number() ? zelvanJsonInteger(annex) : std::nullopt;
    // An absent id, the text "41" or a number beyond the 64-bit range ends here, instead of
    // passing 0 on as if it were an id.
    if (!id)
        throw ZelvanApiError(u"server_error"_qs, u"Invalid upload response"_qs);
    co_return *id;
}

QCoro::Task<QList<ZelvanTicketSummary>> ZelvanFeedbackApi::mine(QString installKey) {
    Json body = Json::object();
    body["install_key"] = text(installKey);
    const Json empty = Json::object();
    const Json data = co_await post("/vek_feedback/ticket/mine", std::move(body));
    QList<ZelvanTicketSummary> tickets;
    const Json list = member(objectOr(data, empty), "tickets");
    // Data without a ticket array gives an empty list, not an error.
    if (!list.is_array())
        co_return tickets;
    for (const Json &ticket : list) {
        // Without this test a stray number or string would show up as a ticket with id 0 and empty
        // texts.
        if (ticket.is_object())
            tickets << summaryOf(ticket);
    }
    co_return tickets;
}

QCoro::Task<ZelvanTicketThread> ZelvanFeedbackApi::thread(QString installKey, qint64 id) {
    Json body = Json::object();
    body["install_key"] = text(installKey);
    body["id"] = id;
    const Json empty = Json::object();
    const Json data = co_await post("/vek_feedback/ticket/thread", std::move(body));
    // `reply` and `head` refer into `data`, `ticket` or `empty`, so those locals must stay alive
    // until the thread is filled.
    const Json &reply = objectOr(data, empty);
    const Json ticket = member(reply, "ticket");
    const Json &head = objectOr(ticket, empty);
    ZelvanTicketThread thread{.title = zelvanJsonTextMember(head, "title"),
                              .status = zelvanJsonIntMember(head, "status"),
                              .messages = {}};
    const Json messages = member(reply, "messages");
    // The head and the messages are read independently: a reply without messages still gives title
    // and status, and one without a ticket still gives its messages.
    if (messages.is_array()) {
        for (const Json &message : messages) {
            if (message.is_object())
                thread.messages << messageOf(message);
        }
    }
    co_return thread;
}

// Works like submit(), but names an existing ticket by its id and leaves out the application's
// identity, category and contact.
QCoro::Task<ZelvanFeedbackResult> ZelvanFeedbackApi::respond(ZelvanFeedbackResponse response) {
    Json body = Json::object();
    body["install_key"] = text(response.installKey);
    body["id"] = response.id;
    body["message"] = text(response.message);
    body["request_key"] = text(response.requestKey);
    if (!response.uploads.isEmpty())
        body["upload"] = uploadList(response.uploads);
    co_await post("/vek_feedback/ticket/respond", std::move(body));
    co_return ZelvanFeedbackResult{};
}

QString ZelvanFeedbackApi::imageUrl(const QString &installKey, qint64 id, qint64 m, qint64 k) const {
    QUrl url(m_api.baseUrl());
    url.setPath(u"/vek_feedback/ticket/image"_qs);
    url.setFragment({});
    QUrlQuery query;
    // QUrlQuery expects its items already encoded, so a "&" in the key would otherwise split the
    // query: "a&b" has to go in as "a%26b".
    const auto encoded = [](const QString &value) {
        return QString::fromLatin1(QUrl::toPercentEncoding(value));
    };
    query.setQueryItems({{u"install_key"_qs, encoded(installKey)},
                         {u"id"_qs, QString::number(id)},
                         {u"m"_qs, QString::number(m)},
                         {u"k"_qs, QString::number(k)}});
    url.setQuery(query);
    // The fully encoded form keeps those escapes, where the default one may decode some characters
    // for display.
    return url.toString(QUrl::FullyEncoded);
}
