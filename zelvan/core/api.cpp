/*
 * Puts the service's conventions on top of zelvanHttpJson(): the base address, the language header
 * and the reply envelope. Both post() and getJson() go through call(), which turns whatever is not
 * already a ZelvanApiError into the "network" one, so callers have a single type to catch. post()
 * then judges a reply by its envelope, getJson() by its HTTP status.
 */
#include "zelvan/core/api.h"

#include "zelvan/core/api_error.h"
#include "zelvan/core/error_text.h"

#include <QLocale>
#include <QLoggingCategory>
#include <QRegularExpression>

// Debug messages stay off unless QT_LOGGING_RULES turns them on.
Q_LOGGING_CATEGORY(lcZelvanCore, "zelvan.core", QtInfoMsg)

namespace {

// The value must be a string, as get_ref() throws for another type; stringMember() checks this
// first.
QString jsonText(const nlohmann::ordered_json &value) {
    return QString::fromStdString(value.get_ref<const std::string &>());
}

QString stringMember(const nlohmann::ordered_json &object, const char *key, const QString &fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? jsonText(*it) : fallback;
}

} // namespace

QString zelvanDeviceLanguage() {
    return QLocale::system().name().replace(u'_', u'-');
}

// The language is read once here, so a later change of the system locale does not reach this
// object's requests.
ZelvanApi::ZelvanApi(const QString &baseUrl, ZelvanHttpLimits limits)
    : m_baseUrl(QString(baseUrl).remove(QRegularExpression(u"/+$"_qs)))
    , m_acceptLanguage(zelvanDeviceLanguage())
    , m_limits(limits) {}

QCoro::Task<ZelvanHttpResult> ZelvanApi::call(QString path, QString method, std::optional<QString> body) {
    // Arguments are built before the co_await: GCC 12 mishandles temporaries inside a co_await expression.
    QString url = m_baseUrl + path;
    ZelvanHttpHeaders headers{{QStringLiteral("Accept-Language"), m_acceptLanguage}};
    try {
        co_return co_await zelvanHttpJson(std::move(url), std::move(method), std::move(headers),
                                          std::move(body), m_limits);
    } catch (const ZelvanApiError &) {
        // Passed on unchanged, or an unreadable reply would be reported as "network" instead of
        // "server_error".
        throw;
    } catch (...) {
        qCDebug(lcZelvanCore) << "the call failed:" << zelvanErrorText(std::current_exception());
        throw ZelvanApiError::network();
    }
}

QCoro::Task<nlohmann::ordered_json> ZelvanApi::post(QString path, nlohmann::ordered_json body) {
    std::optional<QString> text;
    try {
        // dump() throws when a string in the body is not valid UTF-8.
        text = QString::fromStdString(body.dump());
    } catch (...) {
        qCDebug(lcZelvanCore) << "the request body could not be written:"
                              << zelvanErrorText(std::current_exception());
        throw ZelvanApiError::network();
    }
    const ZelvanHttpResult reply = co_await call(std::move(path), u"POST"_qs, std::move(text));
    const auto &envelope = reply.json;
    if (!envelope.is_object())
        throw ZelvanApiError(u"server_error"_qs, u"bad response envelope"_qs, reply.status);
    const auto code = envelope.find("code");
    // The comparison is numeric: 1 and 1.0 succeed, while the string "1" and true do not.
    if (code != envelope.end() && code->is_number() && *code == 1)
        co_return envelope.value("data", nlohmann::ordered_json());
    throw ZelvanApiError(stringMember(envelope, "error", u"server_error"_qs),
                         stringMember(envelope, "message", {}), reply.status);
}

QCoro::Task<nlohmann::ordered_json> ZelvanApi::getJson(QString path) {
    ZelvanHttpResult reply = co_await call(std::move(path), u"GET"_qs, std::nullopt);
    // The status goes into the message text alone; status() stays empty, unlike in post().
    if (reply.status < 200 || reply.status > 299)
        throw ZelvanApiError(u"server_error"_qs, u"HTTP %1"_qs.arg(reply.status));
    co_return std::move(reply.json);
}
