#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// Tolerant readers for members of the service's replies; none of them fails.

// A string as it is; any other value as its JSON text (the number 2 gives "2"); null as nothing.
std::optional<QString> zelvanJsonText(const nlohmann::ordered_json &value);

// The member `key` of `object` by its text form, or `fallback` when it is absent or null.
QString zelvanJsonTextMember(const nlohmann::ordered_json &object, const char *key,
                             const QString &fallback = {});

// A number cut towards zero; anything else, and a number beyond the 64-bit range, gives none.
std::optional<qint64> zelvanJsonInteger(const nlohmann::ordered_json &value);

// The member `key` of `object` when it is a number (cut towards zero), else 0.
qint64 zelvanJsonIntMember(const nlohmann::ordered_json &object, const char *key);

// An optional sign and decimal digits ("010" is ten), or "0x" and hexadecimal digits, with white space
// around; none for anything else or a value beyond the 64-bit range.
std::optional<qint64> zelvanParseInteger(const QString &text);
