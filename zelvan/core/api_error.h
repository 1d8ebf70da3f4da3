#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

// The one failure of the maker's service calls: a short code ("network", "server_error" or the service's
// own), a readable message that may be empty, and the HTTP status for errors the service itself answered.
class ZelvanApiError : public std::runtime_error {
public:
    ZelvanApiError(QString error, QString message, std::optional<int> status = std::nullopt);

    const std::optional<int> &status() const { return m_status; }
    const QString &error() const { return m_error; }
    const QString &message() const { return m_message; }

    // The message, or the code when the message is empty.
    QString toString() const { return m_message.isEmpty() ? m_error : m_message; }

    static ZelvanApiError network() { return {u"network"_qs, u"network unreachable"_qs}; }

private:
    std::optional<int> m_status;
    QString m_error;
    QString m_message;
};
