#include "zelvan_transfer/core/protocol/json_value.h"

#include <QStringDecoder>
#include <charconv>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace transfer {

QString textFromUtf8(std::string_view utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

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

// Builds the document that parseJson returns. The library's own builder looks up every key of an ordered
// object by a linear search, so an object of n keys costs n² steps and one request body of short keys held
// the event loop for seconds; here each open object has a writer that keeps a hash of its keys. It also
// refuses deep nesting, because writing a value out recurses once per level.
class DocumentBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    static constexpr std::size_t kMaxDepth = 64;

    Json take() { return std::move(m_root); }

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(number_integer_t value) { return put(value); }
    bool number_unsigned(number_unsigned_t value) { return put(value); }
    bool number_float(number_float_t value, const string_t &) { return put(value); }
    bool string(string_t &value) { return put(std::move(value)); }
    bool binary(binary_t &) { return false; }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t &key) {
        m_nextMember = &m_open.back().members->member(std::move(key));
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &) { return false; }

private:
    struct Level {
        Json *container;
        std::optional<JsonObjectWriter> members; // none for a list
    };

    // Puts `value` where the text has it: the root, the member after the last key, or the end of the open
    // list. The place stays valid while the value is open, since its parent gains nothing meanwhile.
    Json *place(Json value) {
        if (m_open.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json &container = *m_open.back().container;
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        *m_nextMember = std::move(value);
        return m_nextMember;
    }
    bool put(Json value) {
        place(std::move(value));
        return true;
    }
    bool open(Json container) {
        if (m_open.size() == kMaxDepth)
            return false;
        Json *placed = place(std::move(container));
        m_open.push_back({placed, {}});
        if (placed->is_object())
            m_open.back().members.emplace(*placed);
        return true;
    }
    bool close() {
        m_open.pop_back();
        return true;
    }

    Json m_root;
    std::vector<Level> m_open;
    Json *m_nextMember = nullptr;
};

} // namespace

JsonObjectWriter::JsonObjectWriter(Json &object) {
    object = Json::object();
    m_members = &object.get_ref<Json::object_t &>();
}

Json &JsonObjectWriter::member(std::string key) {
    const auto [found, added] = m_positions.try_emplace(key, m_members->size());
    if (added)
        m_members->emplace_back(std::move(key), nullptr);
    return std::next(m_members->begin(), qsizetype(found->second))->second;
}

JsonDecodeError::JsonDecodeError(const std::string &key)
    : std::runtime_error("JSON value of the wrong type under \"" + key + "\"") {}

std::optional<Json> parseJson(QByteArrayView utf8) {
    DocumentBuilder builder;
    if (!Json::sax_parse(utf8.begin(), utf8.end(), &builder))
        return std::nullopt;
    return builder.take();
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
    // The text form of a boolean, a list or an object never reads as an integer, so only texts are read.
    return value->is_string() ? parseIntegerText(value->get<QString>()).value_or(0) : 0;
}

} // namespace transfer
