/*
 * Fills a device record from four arguments and fixed values, with the platform name chosen at
 * build time.
 */
#include "zelvan_transfer/core/models/own_device.h"

namespace transfer {

PeerDevice describeOwnDevice(const QString &fingerprint, const QString &alias, const QString &ip, int port) {
    // The two local marks are not set and stay false. lastSeen is the moment of the call, so a
    // kept record ages. The names must follow the order in which Fields declares them, or this
    // does not compile.
    return PeerDevice({
        .fingerprint = fingerprint,
        .alias = alias,
        .version = u"2.1"_qs,
#ifdef Q_OS_WIN
        .deviceModel = u"windows"_qs,
#else
        .deviceModel = u"linux"_qs,
#endif
        .deviceType = DeviceType::desktop,
        .ip = ip,
        .port = port,
        // The receiving server speaks only HTTPS, whatever the settings say.
        .https = true,
        .download = true,
        .lastSeen = QDateTime::currentDateTime(),
        .capabilities = DeviceCapabilities({.resume = true,
                                            .webDrop = true,
                                            .clipboard = true,
                                            .folders = true,
                                            .protocolVersion = u"1.0"_qs,
                                            .appName = u"ZelVan Ondrix"_qs}),
    });
}

} // namespace transfer
