#pragma once

#include "zelvan/core/http_json.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

// The operating system's locale name as a language tag ("zh_CN" gives "zh-CN").
QString zelvanDeviceLanguage();

// The JSON client of the maker's service. Every failure is a ZelvanApiError.
class ZelvanApi {
public:
    // Trailing "/" of `baseUrl` are dropped; paths passed to the calls start with "/".
    explicit ZelvanApi(const QString &baseUrl, ZelvanHttpLimits limits = {});

    const QString &baseUrl() const { return m_baseUrl; }

    // POSTs `body` and unwraps the reply envelope whatever the HTTP status: the "data" member when "code"
    // is the number 1 (null when absent), else the service's "error" and "message" with the status.
    QCoro::Task<nlohmann::ordered_json> post(QString path, nlohmann::ordered_json body);

    // GETs `path`; a 2xx reply gives its decoded body, any other status fails with "HTTP <status>".
    QCoro::Task<nlohmann::ordered_json> getJson(QString path);

private:
    QCoro::Task<ZelvanHttpResult> call(QString path, QString method, std::optional<QString> body);

    QString m_baseUrl;
    QString m_acceptLanguage;
    ZelvanHttpLimits m_limits;
};
