#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace transfer {

// The bytes as UTF-8; none when they are not valid UTF-8 (a sequence cut off at the end included).
std::optional<QString> strictUtf8(QByteArrayView bytes);

// Percent escapes decoded, and the result read as UTF-8; none when an escape or the UTF-8 is malformed.
std::optional<QString> percentDecodedUtf8(QByteArrayView text);

} // namespace transfer
