#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace transfer {
// UTF-8 text as it is. QString::fromStdString drops a leading U+FEFF, which in a JSON text is a character
// like any other: an id, an alias or a received text must come through whole.
QString textFromUtf8(std::string_view utf8);
} // namespace transfer

// QString travels through nlohmann::json as UTF-8 text, so `Json j = text;` and `j.get<QString>()` work.
template <>
struct nlohmann::adl_serializer<QString> {
    template <typename BasicJson>
    static void to_json(BasicJson &json, const QString &text) {
        json = text.toStdString();
    }
    template <typename BasicJson>
    static void from_json(const BasicJson &json, QString &text) {
        text = transfer::textFromUtf8(json.template get_ref<const std::string &>());
    }
};

namespace transfer {

// Every JSON document of the engine keeps its keys in the order they were written or read.
using Json = nlohmann::ordered_json;

// Sets the members of one JSON object in constant time per key: ordered_json's own lookup searches the keys
// one by one, so an object of n keys written through it costs n² steps (an offer of 10,000 files, seconds).
// A repeated key keeps its first place and takes the later value. The object must outlive the writer.
class JsonObjectWriter {
public:
    // Makes `object` an empty object.
    explicit JsonObjectWriter(Json &object);
    // The member under `key`, added as null when it is new; valid until the next call.
    Json &member(std::string key);

private:
    Json::object_t *m_members;
    std::unordered_map<std::string, std::size_t> m_positions;
};

// Thrown by the strict readers when a present, non-null value has the wrong JSON type. Whole-document
// decoders catch it and give no value.
class JsonDecodeError : public std::runtime_error {
public:
    explicit JsonDecodeError(const std::string &key);
};

// Parses UTF-8 JSON text; no value when the text is not valid JSON or nests lists and objects more than 64
// deep (the system's own documents nest four at most). A repeated key keeps its first place and its last
// value.
std::optional<Json> parseJson(QByteArrayView utf8);
// UTF-8 JSON text without indentation.
QByteArray serializeJson(const Json &value);

// The value under `key` of a JSON object, or nullptr when the key is absent or null (or `object` is not
// an object).
const Json *presentValue(const Json &object, const char *key);

// Strict readers of one key of a JSON object: absent or null gives the fallback, another JSON type throws
// JsonDecodeError.
QString readText(const Json &object, const char *key, const QString &fallback = {});
std::optional<QString> readOptionalText(const Json &object, const char *key);
bool readBool(const Json &object, const char *key, bool fallback);
// A JSON integer within the signed 64-bit range; a fractional number such as 3.0 is of the wrong type.
qint64 readInteger(const Json &object, const char *key, qint64 fallback);

// When the value under `key` is an array, its text elements in order (others skipped); otherwise empty.
QStringList readTextElements(const Json &object, const char *key);

// The text form of any JSON value: a text as it is, anything else as its JSON text (null gives "null").
QString jsonTextForm(const Json &value);

// The peer protocol's lenient integer: a JSON integer as it is, another number truncated toward zero, a
// text parsed as an optional sign followed by decimal digits or "0x" and hexadecimal digits, surrounding
// white space ignored. Anything else (nullptr for absent), whatever does not parse, and whatever lies
// outside the signed 64-bit range gives 0.
qint64 coerceInteger(const Json *value);

} // namespace transfer
