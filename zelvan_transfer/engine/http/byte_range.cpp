/*
 * Turns a range header into inclusive file offsets: one strict pattern splits it, the file size
 * fills in an omitted side, and the result is checked and then clamped.
 */
#include "zelvan_transfer/engine/http/byte_range.h"

#include <QLatin1StringView>
#include <QRegularExpression>
#include <limits>

namespace transfer {

namespace {

// Decimal digits as a number; a number too large for 64 bits counts as the largest one.
qint64 saturatingNumber(QStringView digits) {
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? value : std::numeric_limits<qint64>::max();
}

} // namespace

std::optional<ByteRange> parseRange(QByteArrayView header, qint64 size) {
    static const QRegularExpression pattern(QStringLiteral("^bytes=([0-9]*)-([0-9]*)$"));
    const auto match = pattern.match(QLatin1StringView(header));
    if (!match.hasMatch())
        return std::nullopt;
    const qint64 last = size - 1;
    ByteRange range{0, last};
    if (!match.capturedView(1).isEmpty()) {
        range.start = saturatingNumber(match.capturedView(1));
        if (!match.capturedView(2).isEmpty())
            range.end = saturatingNumber(match.capturedView(2));
    } else {
        // A lone second number counts from the end: of 1000 bytes, "bytes=-200" gives 800 to 999,
        // and "bytes=-2000" the whole file.
        const qint64 suffix = match.capturedView(2).isEmpty() ? 0 : saturatingNumber(match.capturedView(2));
        range.start = suffix < size ? size - suffix : 0;
    }
    // Also refuses "bytes=-" and "bytes=-0", whose start equals the size, and any range of an
    // empty file.
    if (range.start >= size || range.end < range.start)
        return std::nullopt;
    range.end = std::min(range.end, last);
    return range;
}

} // namespace transfer
