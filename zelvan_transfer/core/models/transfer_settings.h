#pragma once

#include "zelvan_transfer/core/models/enum_names.h"
#include "zelvan_transfer/core/models/ordered_map.h"
#include "zelvan_transfer/core/protocol/json_value.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace transfer {

class DataProtection;

// Which incoming requests are accepted without asking the user.
enum class AutoAcceptMode { off, trustedOnly, all };

template <>
struct EnumNames<AutoAcceptMode> {
    static constexpr std::array names{
        std::pair{AutoAcceptMode::off, "off"},
        std::pair{AutoAcceptMode::trustedOnly, "trustedOnly"},
        std::pair{AutoAcceptMode::all, "all"},
    };
};

// Which way the Web Drop page moves files.
enum class WebDropMode { sendToBrowser, receiveFromBrowser };

template <>
struct EnumNames<WebDropMode> {
    static constexpr std::array names{
        std::pair{WebDropMode::sendToBrowser, "sendToBrowser"},
        std::pair{WebDropMode::receiveFromBrowser, "receiveFromBrowser"},
    };
};

// The user's transfer settings, the content of "settings.json".
class TransferSettings {
public:
    struct Fields {
        QString alias;
        int port = 53317;
        QString saveDir;
        AutoAcceptMode autoAcceptMode = AutoAcceptMode::trustedOnly;
        bool requirePin = false;
        QString pin;
        QStringList trustedFingerprints; // duplicates are dropped, first place kept
        OrderedMap<QString> trustedAliases;
        bool enableLocalSendCompat = true;
        bool enableHttps = true;
        bool keepAliveInTray = true;
    };
    // port, enableHttps and keepAliveInTray come only from the file, so they cannot be changed here.
    struct Changes {
        std::optional<QString> alias;
        std::optional<QString> saveDir;
        std::optional<AutoAcceptMode> autoAcceptMode;
        std::optional<bool> requirePin;
        std::optional<QString> pin;
        std::optional<QStringList> trustedFingerprints;
        std::optional<OrderedMap<QString>> trustedAliases;
        std::optional<bool> enableLocalSendCompat;
    };

    TransferSettings()
        : TransferSettings(Fields{}) {}
    explicit TransferSettings(Fields fields);

    const QString &alias() const { return m_fields.alias; }
    int port() const { return m_fields.port; }
    const QString &saveDir() const { return m_fields.saveDir; }
    AutoAcceptMode autoAcceptMode() const { return m_fields.autoAcceptMode; }
    bool requirePin() const { return m_fields.requirePin; }
    const QString &pin() const { return m_fields.pin; } // always the clear PIN
    const QStringList &trustedFingerprints() const { return m_fields.trustedFingerprints; }
    const OrderedMap<QString> &trustedAliases() const { return m_fields.trustedAliases; }
    bool enableLocalSendCompat() const { return m_fields.enableLocalSendCompat; }
    bool enableHttps() const { return m_fields.enableHttps; }
    bool keepAliveInTray() const { return m_fields.keepAliveInTray; }

    TransferSettings copyWith(const Changes &changes) const;

    // No value when a known key holds a value of the wrong JSON type, or the port is not a TCP port.
    // The PIN is unsealed with `protection`; a value that does not unseal is taken as a clear PIN.
    static std::optional<TransferSettings> fromJson(const Json &object, const DataProtection &protection);
    // The eleven keys in field order, the PIN sealed with `protection` and Base64-encoded. Throws
    // std::runtime_error (DataProtectionError, mostly) when the PIN cannot be sealed.
    Json toJson(const DataProtection &protection) const;

private:
    Fields m_fields;
};

} // namespace transfer
