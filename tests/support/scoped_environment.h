/*
 * Remembers the variable's old value before writing the new one and restores it on destruction; a
 * variable that was unset ends unset, not empty.
 */
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// Sets or unsets an environment variable for the lifetime of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char *name, const std::optional<QString> &value)
        : m_name(name)
        , m_old(qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt) {
        set(value);
    }
    ~ScopedEnvironment() { set(m_old); }

private:
    void set(const std::optional<QString> &value) {
        if (value)
            qputenv(m_name, value->toUtf8());
        else
            qunsetenv(m_name);
    }
    // Only the pointer is kept, so the name must outlive the object.
    const char *m_name;
    std::optional<QString> m_old;
};
