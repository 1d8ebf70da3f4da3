#pragma once

#include "zelvan/core/api.h"
#include "zelvan/update/release.h"
#include "zelvan/update/update_config.h"

#include <QCoro/QCoroTask>
#include <optional>

// Asks the maker's service whether a release newer than this build exists.
class ZelvanUpdateApi {
public:
    explicit ZelvanUpdateApi(ZelvanUpdateConfig config);

    // The newer release, or none when there is none or a document has a wrong shape. Fetch failures are
    // ZelvanApiError.
    QCoro::Task<std::optional<ZelvanRelease>> check();

private:
    ZelvanUpdateConfig m_config;
    ZelvanApi m_api;
};
