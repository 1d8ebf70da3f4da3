#pragma once

#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/protocol/json_value.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

namespace transfer {

// One finished transfer as the history keeps it in "history.json".
class TransferHistoryRecord {
public:
    struct Fields {
        QString id;
        TransferDirection direction = TransferDirection::receive;
        QString peerAlias;
        QString peerFingerprint; // "" for a browser
        DeviceType peerDeviceType = DeviceType::desktop;
        qint64 fileCount = 0;
        qint64 totalBytes = 0;
        QString primaryName; // name of the first item, "" when none
        QStringList savedPaths;
        std::optional<QString> textPreview;
        QDateTime timestamp;
        bool succeeded = false;
        bool isWebDrop = false;
    };

    explicit TransferHistoryRecord(Fields fields)
        : m_fields(std::move(fields)) {}

    const QString &id() const { return m_fields.id; }
    TransferDirection direction() const { return m_fields.direction; }
    const QString &peerAlias() const { return m_fields.peerAlias; }
    const QString &peerFingerprint() const { return m_fields.peerFingerprint; }
    DeviceType peerDeviceType() const { return m_fields.peerDeviceType; }
    qint64 fileCount() const { return m_fields.fileCount; }
    qint64 totalBytes() const { return m_fields.totalBytes; }
    const QString &primaryName() const { return m_fields.primaryName; }
    const QStringList &savedPaths() const { return m_fields.savedPaths; }
    const std::optional<QString> &textPreview() const { return m_fields.textPreview; }
    const QDateTime &timestamp() const { return m_fields.timestamp; }
    bool succeeded() const { return m_fields.succeeded; }
    bool isWebDrop() const { return m_fields.isWebDrop; }

    // No value when a text, integer or boolean key holds a value of another JSON type (a count of 3.0
    // included). A timestamp that is missing or does not parse reads as the epoch.
    static std::optional<TransferHistoryRecord> fromJson(const Json &object);
    // The thirteen keys in field order; the timestamp as local "yyyy-MM-ddTHH:mm:ss.zzz".
    Json toJson() const;

private:
    Fields m_fields;
};

} // namespace transfer
