#pragma once

#include "zelvan_transfer/core/models/enum_names.h"
#include "zelvan_transfer/core/protocol/json_value.h"

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <optional>

namespace transfer {

enum class DeviceType { desktop, mobile, web, headless, server };

template <>
struct EnumNames<DeviceType> {
    static constexpr std::array names{
        std::pair{DeviceType::desktop, "desktop"}, std::pair{DeviceType::mobile, "mobile"},
        std::pair{DeviceType::web, "web"},         std::pair{DeviceType::headless, "headless"},
        std::pair{DeviceType::server, "server"},
    };
};

// The device type as peers send it: `value` is text or nullptr (absent or null, read as ""); the text is
// lower-cased and every name that is not mobile, web, headless or server gives desktop. Throws
// JsonDecodeError when the value is of another JSON type.
DeviceType deviceTypeFromWire(const Json *value);

// The extension capabilities a device announces under "zelvan".
class DeviceCapabilities {
public:
    struct Fields {
        bool resume = false;
        bool webDrop = false;
        bool clipboard = false;
        bool folders = true;
        QString protocolVersion = u"1.0"_qs;
        QString appName = u"ZelVan Transfer"_qs;
    };

    explicit DeviceCapabilities(Fields fields)
        : m_fields(std::move(fields)) {}

    bool resume() const { return m_fields.resume; }
    bool webDrop() const { return m_fields.webDrop; }
    bool clipboard() const { return m_fields.clipboard; }
    bool folders() const { return m_fields.folders; }
    const QString &protocolVersion() const { return m_fields.protocolVersion; }
    const QString &appName() const { return m_fields.appName; }

    // No value when `value` is not a JSON object. The flags are lenient (a non-boolean counts as absent);
    // a non-text protocolVersion or appName throws JsonDecodeError.
    static std::optional<DeviceCapabilities> fromJson(const Json &value);
    Json toJson() const;

private:
    Fields m_fields;
};

// A device of the LAN as the peer protocol describes it, plus two local marks that are never sent.
class PeerDevice {
public:
    struct Fields {
        QString fingerprint;
        QString alias;
        QString version;
        QString deviceModel;
        DeviceType deviceType = DeviceType::desktop;
        QString ip;
        int port = 0;
        bool https = true;
        bool download = false;
        QDateTime lastSeen;
        std::optional<DeviceCapabilities> capabilities;
        bool isTrusted = false;
        bool isManual = false;
    };
    struct Changes {
        std::optional<QString> alias;
        std::optional<QString> ip;
        std::optional<int> port;
        std::optional<bool> https;
        std::optional<QDateTime> lastSeen;
        std::optional<bool> isTrusted;
        std::optional<bool> isManual;
    };

    explicit PeerDevice(Fields fields)
        : m_fields(std::move(fields)) {}

    const QString &fingerprint() const { return m_fields.fingerprint; }
    const QString &alias() const { return m_fields.alias; }
    const QString &version() const { return m_fields.version; }
    const QString &deviceModel() const { return m_fields.deviceModel; }
    DeviceType deviceType() const { return m_fields.deviceType; }
    const QString &ip() const { return m_fields.ip; }
    int port() const { return m_fields.port; }
    bool https() const { return m_fields.https; }
    bool download() const { return m_fields.download; }
    const QDateTime &lastSeen() const { return m_fields.lastSeen; }
    const std::optional<DeviceCapabilities> &capabilities() const { return m_fields.capabilities; }
    bool isTrusted() const { return m_fields.isTrusted; }
    bool isManual() const { return m_fields.isManual; }

    PeerDevice copyWith(const Changes &changes) const;

    // "https://ip:port" or "http://ip:port", no path; every route to the device is built on it.
    QUrl baseUri() const;

private:
    Fields m_fields;
};

} // namespace transfer
