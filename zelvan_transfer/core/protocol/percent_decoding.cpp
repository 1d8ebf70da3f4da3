#include "zelvan_transfer/core/protocol/percent_decoding.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace transfer {

std::optional<QString> strictUtf8(QByteArrayView bytes) {
    // Stateless: a sequence cut off at the end is an error, not something kept for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> percentDecodedUtf8(QByteArrayView text) {
    static const QRegularExpression malformedEscape(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    if (malformedEscape.match(QLatin1StringView(text)).hasMatch())
        return std::nullopt;
    return strictUtf8(QByteArray::fromPercentEncoding(text.toByteArray()));
}

} // namespace transfer
