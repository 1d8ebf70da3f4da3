/*
 * Builds the Web Drop page by filling the placeholders of an HTML template from the resources.
 * Each value is escaped for the place it goes to, as HTML text or as a script string, before the
 * single filling pass puts it in; that pass itself escapes nothing.
 */
#include "zelvan_transfer/engine/web_drop/web_drop_page.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace transfer {
namespace {

const QString productName = QStringLiteral("ZelvanOndrix");
const QString subtitle = QStringLiteral("ZelVan Ondrix Web Drop");
const QString footer = QStringLiteral("由 ZelvanOndrix · ZelVan Ondrix 驱动 · 局域网直连，无广告不经过云端");

const QString &pageTemplate() {
    // Read once, on the first call, and kept for the life of the process. A missing resource is a
    // broken build, so it ends the program.
    static const QString text = [] {
        QFile file(QStringLiteral(":/zelvan_transfer/web_drop/web_drop_page.html"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the Web Drop page is missing from the resources");
        return QString::fromUtf8(file.readAll());
    }();
    return text;
}

// A JSON string literal that can stand inside a script element: "<" is escaped, so no text ends the script.
QString scriptString(const QString &text) {
    return QString::fromStdString(nlohmann::json(text.toStdString()).dump()).replace(u'<', u"\\u003c"_qs);
}

// Fills every {{name}} in one pass, so a value that itself looks like a placeholder stays as it is.
QString fill(const QString &text, const QHash<QString, QString> &values) {
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{(\\w+)\\}\\}"));
    QString result;
    // End of the last placeholder handled. In "a{{x}}b" the match spans 1 to 6, so "a" and the
    // value are added, copied becomes 6 and the tail "b" follows after the loop.
    qsizetype copied = 0;
    for (const auto &match : placeholder.globalMatch(text)) {
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        // A name without a value yields an empty string, so the placeholder vanishes without an
        // error.
        result += values.value(match.captured(1));
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

} // namespace

QString escapeHtml(const QString &text) {
    QString escaped;
    escaped.reserve(text.size());
    // One pass over the source, so the "&" of an entity just written is not escaped again.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            escaped += u"&amp;";
            break;
        case u'<':
            escaped += u"&lt;";
            break;
        case u'>':
            escaped += u"&gt;";
            break;
        case u'"':
            escaped += u"&quot;";
            break;
        case u'\'':
            escaped += u"&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QByteArray renderWebDropPage(WebDropMode mode, const QString &alias, const QString &token) {
    // The mode is named from the server's side, the heading speaks to the visitor: when the server
    // receives, the visitor sends to the alias.
    const QString heading = mode == WebDropMode::receiveFromBrowser ? u"发送到「"_qs + alias + u"」"_qs
                                                                    : u"来自「"_qs + alias + u"」的文件"_qs;
    // The two Json values are not HTML-escaped because a script element does not decode entities;
    // they bring their own quotes.
    const QHash<QString, QString> values{
        {QStringLiteral("heading"), escapeHtml(heading)},
        {QStringLiteral("productName"), escapeHtml(productName)},
        {QStringLiteral("subtitle"), escapeHtml(subtitle)},
        {QStringLiteral("footer"), escapeHtml(footer)},
        {QStringLiteral("modeJson"), scriptString(enumName(mode))},
        {QStringLiteral("tokenJson"), scriptString(token)},
    };
    return fill(pageTemplate(), values).toUtf8();
}

} // namespace transfer
