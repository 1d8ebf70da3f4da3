/*
 * Derives the application's paths by joining fixed names onto the home folder when the services
 * are loaded, and picks the service address from the environment or the build.
 */
#include "zelvan_ondrix/services/host_services.h"

namespace ondrix {

QString homeDir() {
    for (const char *name : {"HOME", "USERPROFILE"}) {
        if (qEnvironmentVariableIsSet(name))
            return qEnvironmentVariable(name);
    }
    return u"."_qs;
}

QString HostServices::serviceBaseUrl() {
    // Being set is enough: a variable set to an empty text still wins over the build's address.
    if (qEnvironmentVariableIsSet("ZELVAN_SERVICE_URL"))
        return qEnvironmentVariable("ZELVAN_SERVICE_URL");
    return QStringLiteral(ZELVAN_SERVICE_URL);
}

HostServices::HostServices(const QString &dataDir, const QString &defaultSaveDir)
    : m_dataDir(dataDir)
    , m_defaultSaveDir(defaultSaveDir)
    , m_settingsFile(dataDir + u"/settings.json"_qs)
    , m_historyFile(dataDir + u"/history.json"_qs)
    , m_appearanceStorage(dataDir + u"/appearance.json"_qs)
    , m_secureStore(dataDir + u"/secure"_qs) {}

QCoro::Task<std::unique_ptr<HostServices>> HostServices::load() {
    // The home folder is looked up once for each path that starts from it.
    QString dataDir = homeDir() + u"/.zelvan-ondrix"_qs;
    QString defaultSaveDir = homeDir() + u"/Downloads/ZelVanOndrix"_qs;
    // The constructor is private, which std::make_unique cannot reach, so the object is made with
    // new and owned at once.
    co_return std::unique_ptr<HostServices>(new HostServices(dataDir, defaultSaveDir));
}

} // namespace ondrix
