/*
 * Loads, saves and modifies the transfer settings as immutable values. fromJson checks the port,
 * unseals the PIN and passes the fields to the constructor; copyWith ends in the same constructor,
 * so both results have unique fingerprints. In memory the PIN is clear text, and it passes through
 * sealPin only on its way into the JSON of toJson. The same DataProtection must therefore be able
 * to open on loading what it sealed on saving.
 */
#include "zelvan_transfer/core/models/transfer_settings.h"

#include "zelvan_transfer/core/models/copy_with.h"
#include "zelvan_transfer/core/security/data_protection.h"

namespace transfer {

namespace {

// An empty PIN means none is set; it stays "" in the file and needs no call to the protection, so
// saving without a PIN cannot fail on sealing.
QString sealPin(const QString &pin, const DataProtection &protection) {
    return pin.isEmpty() ? QString() : sealText(pin, protection);
}

// A stored PIN is sealed, but a file that still holds it in clear text must keep working.
QString unsealPin(const QString &stored, const DataProtection &protection) {
    return stored.isEmpty() ? QString() : unsealText(stored, protection);
}

// A missing value or one that is not an object gives an empty map and does not reject the
// settings. An alias that is not a string is kept in the text form that jsonTextForm gives it.
OrderedMap<QString> readTrustedAliases(const Json &object) {
    const Json *value = presentValue(object, "trustedAliases");
    OrderedMap<QString> aliases;
    if (!value || !value->is_object())
        return aliases;
    for (const auto &[key, alias] : value->items())
        aliases.insert(textFromUtf8(key), jsonTextForm(alias));
    return aliases;
}

} // namespace

TransferSettings::TransferSettings(Fields fields)
    : m_fields(std::move(fields)) {
    // Done here because every way of building settings from fields ends in this constructor. The
    // list a, b, a becomes a, b.
    m_fields.trustedFingerprints.removeDuplicates();
}

TransferSettings TransferSettings::copyWith(const Changes &changes) const {
    // Starts from all current fields, so the port, enableHttps and keepAliveInTray carry over
    // although Changes has no place for them.
    Fields fields = m_fields;
    replaceIfGiven(fields.alias, changes.alias);
    replaceIfGiven(fields.saveDir, changes.saveDir);
    replaceIfGiven(fields.autoAcceptMode, changes.autoAcceptMode);
    replaceIfGiven(fields.requirePin, changes.requirePin);
    replaceIfGiven(fields.pin, changes.pin);
    replaceIfGiven(fields.trustedFingerprints, changes.trustedFingerprints);
    replaceIfGiven(fields.trustedAliases, changes.trustedAliases);
    replaceIfGiven(fields.enableLocalSendCompat, changes.enableLocalSendCompat);
    return TransferSettings(std::move(fields));
}

std::optional<TransferSettings> TransferSettings::fromJson(const Json &object,
                                                           const DataProtection &protection) {
    if (!object.is_object())
        return std::nullopt;
    try {
        // The fallbacks for absent keys come from the member initializers of Fields, so a default
        // is changed in one place.
        const Fields defaults;
        // Read as 64 bits and checked before the cast to int below: 4294967297 would otherwise
        // turn into port 1.
        const qint64 port = readInteger(object, "port", defaults.port);
        // Every user of the port takes it as a 16-bit TCP/UDP port; anything else would be cut short.
        if (port < 1 || port > 65535)
            return std::nullopt;
        // An unknown mode name does not reject the settings; it falls back to the default,
        // trustedOnly.
        const QString mode = readText(object, "autoAcceptMode");
        return TransferSettings({
            .alias = readText(object, "alias"),
            .port = int(port),
            .saveDir = readText(object, "saveDir"),
            .autoAcceptMode = enumFromName<AutoAcceptMode>(mode).value_or(defaults.autoAcceptMode),
            .requirePin = readBool(object, "requirePin", defaults.requirePin),
            .pin = unsealPin(readText(object, "pin"), protection),
            .trustedFingerprints = readTextElements(object, "trustedFingerprints"),
            .trustedAliases = readTrustedAliases(object),
            .enableLocalSendCompat =
                readBool(object, "enableLocalSendCompat", defaults.enableLocalSendCompat),
            .enableHttps = readBool(object, "enableHttps", defaults.enableHttps),
            .keepAliveInTray = readBool(object, "keepAliveInTray", defaults.keepAliveInTray),
        });
    } catch (const JsonDecodeError &) {
        // Only decoding errors become an empty result; an exception of another type passes on to
        // the caller.
        return std::nullopt;
    }
}

Json TransferSettings::toJson(const DataProtection &protection) const {
    // Starts as an object, because a default Json is null and an empty alias map would then be
    // saved as null rather than {}.
    Json aliases = Json::object();
    for (const auto &[fingerprint, alias] : m_fields.trustedAliases)
        aliases[fingerprint.toStdString()] = alias;
    return Json{
        {"alias", m_fields.alias},
        {"port", m_fields.port},
        {"saveDir", m_fields.saveDir},
        {"autoAcceptMode", enumName(m_fields.autoAcceptMode)},
        {"requirePin", m_fields.requirePin},
        {"pin", sealPin(m_fields.pin, protection)},
        {"trustedFingerprints", m_fields.trustedFingerprints},
        {"trustedAliases", aliases},
        {"enableLocalSendCompat", m_fields.enableLocalSendCompat},
        {"enableHttps", m_fields.enableHttps},
        {"keepAliveInTray", m_fields.keepAliveInTray},
    };
}

} // namespace transfer
