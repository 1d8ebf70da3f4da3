#pragma once

#include "zelvan_transfer/core/models/ordered_map.h"
#include "zelvan_transfer/core/models/peer_device.h"
#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/core/protocol/json_value.h"

#include <QList>
#include <optional>

// The JSON bodies of the peer protocol (version 2): device information, announcements and the
// prepare-upload request and answer. Decoders never throw: malformed input gives no value.
namespace transfer {

// The sender's device and its offered items, in the order of the body.
class PrepareUploadRequest {
public:
    PrepareUploadRequest(PeerDevice info, OrderedMap<TransferFileMeta> files)
        : m_info(std::move(info))
        , m_files(std::move(files)) {}

    const PeerDevice &info() const { return m_info; }
    const OrderedMap<TransferFileMeta> &files() const { return m_files; }

private:
    PeerDevice m_info;
    OrderedMap<TransferFileMeta> m_files;
};

// The receiver's session id, one upload token per accepted item and the bytes it already holds of some.
class PrepareUploadResponse {
public:
    PrepareUploadResponse(QString sessionId, OrderedMap<QString> files, OrderedMap<qint64> resumeOffsets)
        : m_sessionId(std::move(sessionId))
        , m_files(std::move(files))
        , m_resumeOffsets(std::move(resumeOffsets)) {}

    const QString &sessionId() const { return m_sessionId; }
    const OrderedMap<QString> &files() const { return m_files; }
    const OrderedMap<qint64> &resumeOffsets() const { return m_resumeOffsets; }

private:
    QString m_sessionId;
    OrderedMap<QString> m_files;
    OrderedMap<qint64> m_resumeOffsets;
};

// The device information of `device` with "announce" appended.
Json encodeAnnouncement(const PeerDevice &device, bool announce);

// Reads a device information or announcement that came from `ip`. No value when the alias or fingerprint
// is empty, the port is not within 1..65535, or a key has the wrong type.
std::optional<PeerDevice> decodeAnnouncement(const Json &object, const QString &ip);

Json encodePrepareUploadRequest(const PeerDevice &self, const QList<TransferFileMeta> &items);

// No value when "info" or "files" is not an object, the device does not decode, or any item is not an
// object, has an empty id or name, or a negative size.
std::optional<PrepareUploadRequest> decodePrepareUploadRequest(const Json &body, const QString &ip);

// "resumeOffsets" is left out when `resumeOffsets` is empty.
Json encodePrepareUploadResponse(const QString &sessionId, const OrderedMap<QString> &tokens,
                                 const OrderedMap<qint64> &resumeOffsets);

std::optional<PrepareUploadResponse> decodePrepareUploadResponse(const Json &body);

} // namespace transfer
