#include "zelvan/core/http_json.h"

#include "zelvan/core/api_error.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <memory>

namespace {

QNetworkAccessManager &sharedClient() {
    static QPointer<QNetworkAccessManager> client;
    if (!client)
        client = new QNetworkAccessManager(QCoreApplication::instance());
    return *client;
}

// https anywhere; plain http only where the traffic never leaves the machine.
bool isAllowedAddress(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https"_qs)
        return true;
    return url.scheme() == u"http"_qs &&
           (url.host() == u"localhost"_qs || QHostAddress(url.host()).isLoopback());
}

bool isAllowedRedirect(const QUrl &from, const QUrl &to) {
    return isAllowedAddress(to) && !(from.scheme() == u"https"_qs && to.scheme() != u"https"_qs);
}

// Errors Qt sets for a reply that did arrive with an HTTP error status; the body is still the answer.
bool isHttpStatusError(QNetworkReply::NetworkError error) {
    return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
           error == QNetworkReply::ProtocolInvalidOperationError || // Qt's name for status 400
           (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// Watches one reply: keeps each step within its limit, collects the body up to the cap, and vets
// redirects. The connections end with the watch (its timer is their context).
class ReplyWatch {
public:
    ReplyWatch(QNetworkReply &reply, const ZelvanHttpLimits &limits)
        : m_reply(reply)
        , m_limits(limits)
        , m_url(reply.request().url()) {
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout,
                         [this] { fail(u"timed out waiting for the "_qs + m_step); });
        QObject::connect(&reply, &QNetworkReply::requestSent, &m_deadline,
                         [this] { enter(u"reply head"_qs, m_limits.head); });
        QObject::connect(&reply, &QNetworkReply::metaDataChanged, &m_deadline, [this] {
            if (m_step != u"reply body"_qs)
                enter(u"reply body"_qs, m_limits.body);
        });
        QObject::connect(&reply, &QNetworkReply::readyRead, &m_deadline, [this] { collect(); });
        // The reply already names the new address when it reports a redirect, so the watch keeps the one
        // the redirect leaves.
        QObject::connect(&reply, &QNetworkReply::redirected, &m_deadline, [this](const QUrl &to) {
            if (!isAllowedRedirect(m_url, to))
                return fail(u"refused redirect"_qs);
            m_url = to;
            enter(u"connection"_qs, m_limits.connect);
            Q_EMIT m_reply.redirectAllowed();
        });
        enter(u"connection"_qs, m_limits.connect);
    }

    // What went wrong beyond what the reply itself reports, if anything.
    const QString &failure() const { return m_failure; }

    QByteArray takeBody() {
        collect();
        return std::move(m_body);
    }

private:
    void enter(const QString &step, std::chrono::milliseconds limit) {
        m_step = step;
        m_deadline.start(limit);
    }

    void collect() {
        if (!m_failure.isEmpty())
            return;
        m_body += m_reply.readAll();
        if (m_body.size() > zelvanMaxReplyBytes)
            fail(u"reply body larger than the limit"_qs);
    }

    void fail(const QString &reason) {
        if (m_failure.isEmpty())
            m_failure = reason;
        m_deadline.stop();
        m_body.clear();
        m_reply.abort();
    }

    QNetworkReply &m_reply;
    ZelvanHttpLimits m_limits;
    QUrl m_url;
    QTimer m_deadline;
    QString m_step;
    QString m_failure;
    QByteArray m_body;
};

std::runtime_error callFailure(const QString &reason) {
    return std::runtime_error(reason.toStdString());
}

} // namespace

QCoro::Task<ZelvanHttpResult> zelvanHttpJson(QString url, QString method, ZelvanHttpHeaders headers,
                                             std::optional<QString> body, ZelvanHttpLimits limits) {
    const QUrl address(url, QUrl::StrictMode);
    if (!isAllowedAddress(address))
        throw callFailure(u"refused service address"_qs);

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    // A call carries only the headers its caller names, so cookies are neither kept nor sent.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name.toUtf8(), value.toUtf8());
    QByteArray payload;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json; charset=utf-8"));
        payload = body->toUtf8();
    }

    const std::unique_ptr<QNetworkReply, DeleteLater> reply(
        sharedClient().sendCustomRequest(request, method.toUtf8(), payload));
    ReplyWatch watch(*reply, limits);
    co_await reply.get();

    if (!watch.failure().isEmpty())
        throw callFailure(watch.failure());
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || (reply->error() != QNetworkReply::NoError && !isHttpStatusError(reply->error())))
        throw callFailure(reply->errorString());

    const QByteArray bytes = watch.takeBody();
    if (!watch.failure().isEmpty())
        throw callFailure(watch.failure());
    QStringDecoder strictUtf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = strictUtf8(bytes);
    if (strictUtf8.hasError())
        throw callFailure(u"reply is not valid UTF-8"_qs);

    auto json = nlohmann::ordered_json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (json.is_discarded())
        throw ZelvanApiError(u"server_error"_qs, u"server response unreadable"_qs);
    co_return ZelvanHttpResult{std::move(json), status.toInt()};
}
