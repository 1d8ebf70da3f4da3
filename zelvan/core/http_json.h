#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

// How long each step of a call may take. The connection step ends when the request has been sent.
struct ZelvanHttpLimits {
    std::chrono::milliseconds connect{15000};
    std::chrono::milliseconds head{30000};
    std::chrono::milliseconds body{30000};
};

struct ZelvanHttpResult {
    nlohmann::ordered_json json;
    int status = 0;
};

using ZelvanHttpHeaders = std::vector<std::pair<QString, QString>>;

// The largest reply body read; a longer one fails the call like a broken connection.
inline constexpr qint64 zelvanMaxReplyBytes = 8 * 1024 * 1024;

// One JSON call to the maker's service on the process's shared HTTP client. Only https addresses are
// called, and plain http only on the loopback interface; certificate errors are never ignored and a
// redirect never leads from https to http. A reply body that is not JSON fails with
// ZelvanApiError("server_error", "server response unreadable"); every other failure (refused address,
// connection, TLS, a step over its limit, malformed UTF-8, a body over the size cap) throws
// std::runtime_error. `body` is sent as "application/json; charset=utf-8". Cookies are neither kept nor sent.
QCoro::Task<ZelvanHttpResult> zelvanHttpJson(QString url, QString method, ZelvanHttpHeaders headers,
                                             std::optional<QString> body = std::nullopt,
                                             ZelvanHttpLimits limits = {});
