/*
 * Converts device data between its JSON form and value objects. Reading is uneven: an unknown type
 * name or a non-boolean flag falls back to a default, while a device type that is not text throws.
 * Changes are made on a copy.
 */
#include "zelvan_transfer/core/models/peer_device.h"

#include "zelvan_transfer/core/models/copy_with.h"

namespace transfer {

DeviceType deviceTypeFromWire(const Json *value) {
    if (value && !value->is_string())
        throw JsonDecodeError("deviceType");
    const QString name = value ? value->get<QString>().toLower() : QString();
    const auto type = enumFromName<DeviceType>(name);
    // "Mobile" arrives here as "mobile" and matches; "tablet", or the empty text of a missing
    // value, matches no name.
    return type.value_or(DeviceType::desktop);
}

std::optional<DeviceCapabilities> DeviceCapabilities::fromJson(const Json &value) {
    if (!value.is_object())
        return std::nullopt;
    // A flag sent as the text "true" is not a boolean, so resume then reads as false but folders
    // as true.
    const auto flag = [&](const char *key, bool fallback) {
        const Json *present = presentValue(value, key);
        return present && present->is_boolean() ? present->get<bool>() : fallback;
    };
    // Only the two texts take their fallback from here; those of the flags are written out below,
    // so a changed default in Fields does not reach them.
    const Fields defaults;
    return DeviceCapabilities({
        .resume = flag("resume", false),
        .webDrop = flag("webDrop", false),
        .clipboard = flag("clipboard", false),
        .folders = flag("folders", true),
        .protocolVersion = readText(value, "protocolVersion", defaults.protocolVersion),
        .appName = readText(value, "appName", defaults.appName),
    });
}

Json DeviceCapabilities::toJson() const {
    return Json{
        {"resume", m_fields.resume},
        {"webDrop", m_fields.webDrop},
        {"clipboard", m_fields.clipboard},
        {"folders", m_fields.folders},
        {"protocolVersion", m_fields.protocolVersion},
        {"appName", m_fields.appName},
    };
}

// Fields without an entry in Changes, such as the fingerprint, are carried over as they are.
PeerDevice PeerDevice::copyWith(const Changes &changes) const {
    Fields fields = m_fields;
    replaceIfGiven(fields.alias, changes.alias);
    replaceIfGiven(fields.ip, changes.ip);
    replaceIfGiven(fields.port, changes.port);
    replaceIfGiven(fields.https, changes.https);
    replaceIfGiven(fields.lastSeen, changes.lastSeen);
    replaceIfGiven(fields.isTrusted, changes.isTrusted);
    replaceIfGiven(fields.isManual, changes.isManual);
    return PeerDevice(std::move(fields));
}

QUrl PeerDevice::baseUri() const {
    QUrl uri;
    uri.setScheme(m_fields.https ? u"https"_qs : u"http"_qs);
    uri.setHost(m_fields.ip);
    uri.setPort(m_fields.port);
    return uri;
}

} // namespace transfer
