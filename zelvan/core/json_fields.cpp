/*
 * Reads loosely typed JSON values and text into strings and 64-bit integers, giving no value where
 * a conversion is impossible. The member readers look a key up, hand its value to the matching
 * value reader and replace a missing result with the fallback or 0.
 */
#include "zelvan/core/json_fields.h"

#include <cmath>
#include <limits>

std::optional<QString> zelvanJsonText(const nlohmann::ordered_json &value) {
    if (value.is_null())
        return std::nullopt;
    // Strings are handled before dump(), which would return them with quotes and escapes.
    if (value.is_string())
        return QString::fromStdString(value.get_ref<const std::string &>());
    return QString::fromStdString(value.dump());
}

QString zelvanJsonTextMember(const nlohmann::ordered_json &object, const char *key, const QString &fallback) {
    const auto it = object.find(key);
    if (it == object.end())
        return fallback;
    return zelvanJsonText(*it).value_or(fallback);
}

std::optional<qint64> zelvanJsonInteger(const nlohmann::ordered_json &value) {
    // Tested first because is_number_integer() is also true for unsigned numbers, and 2^63 would
    // then come out negative.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_number_float()) {
        // The fraction goes first, so -2.7 gives -2. The range check must precede the cast, which
        // is undefined for a double that does not fit.
        const double number = std::trunc(value.get<double>());
        // 2^63 is exactly representable; everything below it and from -2^63 up fits.
        if (!std::isfinite(number) || number >= 9223372036854775808.0 || number < -9223372036854775808.0)
            return std::nullopt;
        return qint64(number);
    }
    return std::nullopt;
}

qint64 zelvanJsonIntMember(const nlohmann::ordered_json &object, const char *key) {
    const auto it = object.find(key);
    return it == object.end() ? 0 : zelvanJsonInteger(*it).value_or(0);
}

std::optional<qint64> zelvanParseInteger(const QString &text) {
    QStringView digits = QStringView(text).trimmed();
    bool negative = false;
    if (digits.startsWith(u'-') || digits.startsWith(u'+')) {
        // One sign is taken, before the base prefix: "-0x10" gives -16, while "--5" fails at its
        // second sign.
        negative = digits.front() == u'-';
        digits = digits.mid(1);
    }
    int base = 10;
    if (digits.startsWith(u"0x") || digits.startsWith(u"0X")) {
        base = 16;
        digits = digits.mid(2);
    }
    if (digits.isEmpty())
        return std::nullopt;
    // Accumulated as a negative number, whose range is one larger, so the smallest value parses too.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (const QChar c : digits) {
        // isDigit() also accepts the digits of other scripts, hence the limit to ASCII.
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0'
                          : base == 16 && QStringView(u"abcdef").contains(c.toLower())
                              ? 10 + (c.toLower().unicode() - u'a')
                              : -1;
        if (digit < 0)
            return std::nullopt;
        // Checks before multiplying, as signed overflow is undefined. With value
        // -922337203685477580 in base 10, digit 8 passes and reaches the lowest value exactly;
        // digit 9 raises the bound to -922337203685477579 and gives none.
        if (value < (lowest + digit) / base)
            return std::nullopt;
        value = value * base - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart: 9223372036854775808 parses only with a
        // minus sign.
        if (value == lowest)
            return std::nullopt;
        return -value;
    }
    return value;
}
