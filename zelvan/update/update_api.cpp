/*
 * Looks for a newer release in two fetches: latest.json names the version, and only if that is
 * newer is its release.json fetched and parsed. The coroutine uses members after each wait, so the
 * object must outlive it; the page model's coroutine holds a shared pointer for this.
 */
#include "zelvan/update/update_api.h"

#include "zelvan/core/json_fields.h"

ZelvanUpdateApi::ZelvanUpdateApi(ZelvanUpdateConfig config)
    : m_config(std::move(config))
    , m_api(m_config.baseUrl) {}

QCoro::Task<std::optional<ZelvanRelease>> ZelvanUpdateApi::check() {
    QString latestPath = u"/releases/"_qs + m_config.app + u"/latest.json"_qs;
    const nlohmann::ordered_json latest = co_await m_api.getJson(std::move(latestPath));
    if (!latest.is_object())
        co_return std::nullopt;
    const QString version = zelvanJsonTextMember(latest, "version");
    // Also rejects a malformed version, so only three plain numbers reach the path below.
    if (!zelvanIsNewer(version, m_config.currentVersion))
        co_return std::nullopt;
    QString manifestPath = u"/releases/"_qs + m_config.app + u'/' + version + u"/release.json"_qs;
    const nlohmann::ordered_json manifest = co_await m_api.getJson(std::move(manifestPath));
    co_return ZelvanRelease::parse(manifest, m_api.baseUrl(), m_config.app, m_config.platform);
}
