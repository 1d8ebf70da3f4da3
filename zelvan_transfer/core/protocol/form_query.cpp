/*
 * Splits a query into decoded name and value pairs, and escapes a single component for the other
 * direction. Decoding cuts at "&" and "=" before unescaping, so "%26" and "%3D" stay inside their
 * part.
 */
#include "zelvan_transfer/core/protocol/form_query.h"

#include "zelvan_transfer/core/protocol/percent_decoding.h"

namespace transfer {

std::optional<FormQuery> FormQuery::decode(QByteArrayView query) {
    const auto component = [](QByteArrayView part) {
        // The plus is replaced before the escapes are decoded, so "a+b%2Bc" reads as "a b+c".
        return percentDecodedUtf8(part.toByteArray().replace('+', ' '));
    };
    FormQuery decoded;
    qsizetype start = 0;
    while (start <= query.size()) {
        qsizetype end = query.indexOf('&', start);
        if (end < 0)
            end = query.size();
        const QByteArrayView pair = query.sliced(start, end - start);
        start = end + 1;
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        std::optional<QString> name = component(equals < 0 ? pair : pair.first(equals));
        std::optional<QString> value = equals < 0 ? QString() : component(pair.sliced(equals + 1));
        if (!name || !value)
            return std::nullopt;
        decoded.m_pairs.emplaceBack(std::move(*name), std::move(*value));
    }
    return decoded;
}

std::optional<QString> FormQuery::value(QStringView name) const {
    for (const auto &[key, value] : m_pairs)
        if (key == name)
            return value;
    return std::nullopt;
}

QString encodeFormComponent(const QString &text) {
    // Spaces are exempt from escaping so that they can become "+"; a literal plus is "%2B" by
    // then.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(" ").replace(' ', '+'));
}

} // namespace transfer
