#pragma once

#include <QByteArrayView>
#include <optional>

namespace transfer {

struct ByteRange {
    qint64 start;
    qint64 end; // inclusive
};

// One range "bytes=[start]-[end]" of a file of `size` bytes, the end limited to the last byte; none when
// the header is malformed or the range cannot be satisfied.
std::optional<ByteRange> parseRange(QByteArrayView header, qint64 size);

} // namespace transfer
