#pragma once

#include <QLatin1StringView>
#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace transfer {

// Each enum that is written by member name specialises this with a `names` table of {member, name} pairs.
template <typename Enum>
struct EnumNames;

template <typename Enum>
QString enumName(Enum value) {
    for (const auto &[member, name] : EnumNames<Enum>::names)
        if (member == value)
            return QLatin1StringView(name);
    return {};
}

// The member whose name equals `name` exactly (case included).
template <typename Enum>
std::optional<Enum> enumFromName(QStringView name) {
    for (const auto &[member, memberName] : EnumNames<Enum>::names)
        if (name == QLatin1StringView(memberName))
            return member;
    return std::nullopt;
}

} // namespace transfer
