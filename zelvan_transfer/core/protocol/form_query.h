#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace transfer {

// A query as HTML forms and the common HTTP client libraries write it: "name=value" pairs joined by "&",
// each part percent-encoded UTF-8 with a space written as "+", so a plus itself travels as "%2B". Clients
// that encode a URI component write a space as "%20" instead; both read as a space.
class FormQuery {
public:
    FormQuery() = default;
    // The pairs of `query` (what follows the "?") in order: a pair without "=" has an empty value, empty
    // pairs are skipped. None when an escape or the UTF-8 of any name or value is malformed.
    static std::optional<FormQuery> decode(QByteArrayView query);

    // The value of the first pair named `name`; none when there is none.
    std::optional<QString> value(QStringView name) const;

private:
    QList<std::pair<QString, QString>> m_pairs;
};

// One name or value as a form writes it: letters, digits and "-._~" as they are, a space as "+", every
// other UTF-8 byte as "%XX".
QString encodeFormComponent(const QString &text);

} // namespace transfer
