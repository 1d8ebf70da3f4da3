#include "zelvan_transfer/core/protocol/json_value.h"

#include <charconv>
#include <limits>

namespace transfer {

namespace {

constexpr auto kInt64Max = std::numeric_limits<qint64>::max();
constexpr auto kInt64MaxMagnitude = std::uint64_t(kInt64Max);

std::optional<qint64> parseIntegerText(const QString &text) {
    const QByteArray ascii = text.trimmed().toUtf8();
    std::string_view rest(ascii.constData(), std::size_t(ascii.size()));
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    if (rest.starts_with("0x")) {
        base = 16;
        rest.remove_prefix(2);
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), magnitude, base);
    if (rest.empty() || error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    if (!negative)
        return magnitude <= kInt64MaxMagnitude ? std::optional<qint64>(qint64(magnitude)) : std::nullopt;
    if (magnitude > kInt64MaxMagnitude + 1)
        return std::nullopt;
    // -(2^63) is representable although 2^63 is not, so negate after stepping one below.
    return magnitude == 0 ? 0 : -qint64(magnitude - 1) - 1;
}

std::optional<qint64> exactInteger(const Json &value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        return number <= kInt64MaxMagnitude ? std::optional<qint64>(qint64(number)) : std::nullopt;
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    return std::nullopt;
}

} // namespace

JsonDecodeError::JsonDecodeError(const std::string &key)
    : std::runtime_error("JSON value of the wrong type under \"" + key + "\"") {}

std::optional<Json> parseJson(QByteArrayView utf8) {
    Json value = Json::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray serializeJson(const Json &value) {
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

const Json *presentValue(const Json &object, const char *key) {
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

QString readText(const Json &object, const char *key, const QString &fallback) {
    return readOptionalText(object, key).value_or(fallback);
}

std::optional<QString> readOptionalText(const Json &object, const char *key) {
    const Json *value = presentValue(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw JsonDecodeError(key);
    return value->get<QString>();
}

bool readBool(const Json &object, const char *key, bool fallback) {
    const Json *value = presentValue(object, key);
    if (!value)
        return fallback;
    if (!value->is_boolean())
        throw JsonDecodeError(key);
    return value->get<bool>();
}

qint64 readInteger(const Json &object, const char *key, qint64 fallback) {
    const Json *value = presentValue(object, key);
    if (!value)
        return fallback;
    const auto number = exactInteger(*value);
    if (!number)
        throw JsonDecodeError(key);
    return *number;
}

QStringList readTextElements(const Json &object, const char *key) {
    const Json *value = presentValue(object, key);
    QStringList texts;
    if (!value || !value->is_array())
        return texts;
    for (const Json &element : *value)
        if (element.is_string())
            texts << element.get<QString>();
    return texts;
}

QString jsonTextForm(const Json &value) {
    return value.is_string() ? value.get<QString>() : QString::fromUtf8(serializeJson(value));
}

qint64 coerceInteger(const Json *value) {
    if (!value)
        return 0; // the text form of an absent value, "null", is no integer
    if (value->is_number_integer())
        return exactInteger(*value).value_or(0);
    if (value->is_number_float()) {
        const double number = value->get<double>();
        // Only values whose truncation fits are cast; NaN fails both comparisons.
        constexpr double kTwoTo63 = 9223372036854775808.0;
        return number >= -kTwoTo63 && number < kTwoTo63 ? qint64(number) : 0;
    }
    return parseIntegerText(jsonTextForm(*value)).value_or(0);
}

} // namespace transfer
