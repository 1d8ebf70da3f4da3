#pragma once

#include <optional>

namespace transfer {

// One step of a value type's copyWith: a given change replaces the field, a missing one keeps it. An
// optional field is never cleared this way.
template <typename T>
void replaceIfGiven(T &field, const std::optional<T> &change) {
    if (change)
        field = *change;
}

template <typename T>
void replaceIfGiven(std::optional<T> &field, const std::optional<T> &change) {
    if (change)
        field = change;
}

} // namespace transfer
