#pragma once

#include "tests/support/fake_service.h"
#include "tests/support/fixture_files.h"
#include "zelvan/update/update_config.h"

// The fake service with the release documents of the fixtures folder: latest.json names 0.3.0, whose
// release.json offers a package for "windows-x86_64".
namespace update_service {

inline QByteArray fixture(const char *name) {
    return fixture_files::read(u"zelvan_update"_qs, QString::fromLatin1(name));
}

inline void serveRelease(FakeService &service) {
    service.setRoute("/releases/zelvan-ondrix/latest.json", fixture("latest.json"));
    service.setRoute("/releases/zelvan-ondrix/0.3.0/release.json", fixture("release.json"));
}

inline ZelvanUpdateConfig config(const QString &baseUrl) {
    return {.baseUrl = baseUrl,
            .app = u"zelvan-ondrix"_qs,
            .platform = u"windows-x86_64"_qs,
            .currentVersion = u"0.2.1"_qs,
            .currentVersionCode = 0,
            .appName = u"ZelvanOndrix"_qs,
            .tagline = u"零广告加密Ondrix · Web Drop"_qs};
}

} // namespace update_service
