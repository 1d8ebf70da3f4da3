/*
 * Builds the settings for the feedback and update services from the application's constants, the
 * host services and a description of the platform it runs on.
 */
#include "zelvan_ondrix/config/service_configs.h"

#include "zelvan_ondrix/services/host_services.h"

#include <QRegularExpression>
#include <QSysInfo>

namespace ondrix {

namespace {

// Any build that is not for Windows reports itself as linux.
QString systemName() {
#ifdef Q_OS_WIN
    return u"windows"_qs;
#else
    return u"linux"_qs;
#endif
}

} // namespace

// Uses the architecture the program was built for, not that of the machine, giving for example
// "windows-x86_64".
QString platformKey() {
    return systemName() + u'-' + QSysInfo::buildCpuArchitecture();
}

// Each run of white space becomes one underscore, and the 40-character cut includes the system
// name: "linux" and "Ubuntu 22.04 LTS" give "linux/Ubuntu_22.04_LTS".
QString platformLabelOf(const QString &system, const QString &versionText) {
    static const QRegularExpression whiteSpace(u"\\s+"_qs);
    return (system + u'/' + QString(versionText).replace(whiteSpace, u"_"_qs)).left(40);
}

QString platformLabel() {
    return platformLabelOf(systemName(), QSysInfo::prettyProductName());
}

// The config keeps a plain pointer to the secure store, so `services` must outlive it.
ZelvanFeedbackConfig feedbackConfig(HostServices &services) {
    return {.baseUrl = HostServices::serviceBaseUrl(),
            .appContext = []() -> QCoro::Task<ZelvanAppContext> {
                co_return ZelvanAppContext({.app = QString::fromLatin1(applicationId),
                                            .version = QString::fromLatin1(applicationVersion),
                                            .platform = platformLabel(),
                                            .contact = {}});
            },
            .store = &services.secureStore(),
            .imagesDialog = {}};
}

ZelvanUpdateConfig updateConfig() {
    return {.baseUrl = HostServices::serviceBaseUrl(),
            .app = QString::fromLatin1(applicationId),
            .platform = platformKey(),
            .currentVersion = QString::fromLatin1(applicationVersion),
            .currentVersionCode = 0,
            .appName = u"ZelvanOndrix"_qs,
            .tagline = u"零广告加密Ondrix · Web Drop"_qs};
}

} // namespace ondrix
