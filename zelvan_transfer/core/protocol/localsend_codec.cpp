/*
 * Translates between the peer protocol's JSON bodies and the device, item and token values. The
 * device block is written and read by one pair of helpers, which announcements and prepare-upload
 * requests share. The decoders check the shape of a body, then read it key by key; the strict
 * readers throw on a wrong type, and the public decoders turn that into no value for the whole
 * body. The address of a decoded device comes from the caller, not from the body.
 */
#include "zelvan_transfer/core/protocol/localsend_codec.h"

namespace transfer {

namespace {

Json encodeDeviceInfo(const PeerDevice &device) {
    Json info{
        {"alias", device.alias()},
        {"version", device.version()},
        {"deviceModel", device.deviceModel()},
        {"deviceType", enumName(device.deviceType())},
        {"fingerprint", device.fingerprint()},
        {"port", device.port()},
        {"protocol", device.https() ? "https" : "http"},
        {"download", device.download()},
    };
    if (device.capabilities())
        info["zelvan"] = Json{{"capabilities", device.capabilities()->toJson()}};
    return info;
}

// Throws JsonDecodeError on a key of the wrong type; no value for a device that is not usable.
std::optional<PeerDevice> readDeviceInfo(const Json &object, const QString &ip) {
    const QString fingerprint = readText(object, "fingerprint");
    const QString alias = readText(object, "alias");
    // The port is read leniently, so the text "8080" counts as 8080, and an absent port becomes 0,
    // which the range check refuses. That check runs on 64 bits, before the cast to int below
    // could cut a larger number down to a plausible port.
    const qint64 port = coerceInteger(presentValue(object, "port"));
    if (fingerprint.isEmpty() || alias.isEmpty() || port < 1 || port > 65535)
        return std::nullopt;

    std::optional<DeviceCapabilities> capabilities;
    // A "zelvan" value that is not an object counts as absent and does not refuse the device.
    if (const Json *zelvan = presentValue(object, "zelvan"); zelvan && zelvan->is_object())
        if (const Json *inner = presentValue(*zelvan, "capabilities"))
            capabilities = DeviceCapabilities::fromJson(*inner);

    // Absent keys take the defaults given here, but a present one of the wrong type throws. Any
    // "protocol" text other than exactly "https" gives a device without https.
    return PeerDevice({
        .fingerprint = fingerprint,
        .alias = alias,
        .version = readText(object, "version", u"2.1"_qs),
        .deviceModel = readText(object, "deviceModel", u"Unknown"_qs),
        .deviceType = deviceTypeFromWire(presentValue(object, "deviceType")),
        .ip = ip,
        .port = int(port),
        .https = readText(object, "protocol", u"https"_qs) == u"https",
        .download = readBool(object, "download", false),
        .lastSeen = QDateTime::currentDateTime(),
        .capabilities = capabilities,
    });
}

// Throws JsonDecodeError on a key of the wrong type; no value for an item that is not usable.
std::optional<TransferFileMeta> readFile(const std::string &key, const Json &value) {
    if (!value.is_object())
        return std::nullopt;
    // The id is the key under "files"; an "id" inside the item itself is not read.
    const QString id = textFromUtf8(key);
    const QString fileName = readText(value, "fileName");
    // An absent or unreadable size becomes 0 and passes, while -1 is refused.
    const qint64 size = coerceInteger(presentValue(value, "size"));
    if (id.isEmpty() || fileName.isEmpty() || size < 0)
        return std::nullopt;
    return TransferFileMeta({
        .id = id,
        .fileName = fileName,
        .size = size,
        .fileType = readText(value, "fileType", u"application/octet-stream"_qs),
        .sha256 = readOptionalText(value, "sha256"),
        .preview = readOptionalText(value, "preview"),
    });
}

} // namespace

Json encodeAnnouncement(const PeerDevice &device, bool announce) {
    Json announcement = encodeDeviceInfo(device);
    announcement["announce"] = announce;
    return announcement;
}

std::optional<PeerDevice> decodeAnnouncement(const Json &object, const QString &ip) {
    if (!object.is_object())
        return std::nullopt;
    try {
        return readDeviceInfo(object, ip);
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

Json encodePrepareUploadRequest(const PeerDevice &self, const QList<TransferFileMeta> &items) {
    Json files;
    // The writer turns `files` into an object at once, so an empty item list is sent as {} and not
    // as null, which the decoder would refuse.
    JsonObjectWriter fileMembers(files);
    for (const TransferFileMeta &item : items) {
        Json file{
            {"id", item.id()},
            {"fileName", item.fileName()},
            {"size", item.size()},
            {"fileType", item.fileType()},
        };
        if (item.sha256())
            file["sha256"] = *item.sha256();
        if (item.preview())
            file["preview"] = *item.preview();
        // Two items with the same id end as one member, at the place of the first and with the
        // content of the last.
        fileMembers.member(item.id().toStdString()) = std::move(file);
    }
    return Json{{"info", encodeDeviceInfo(self)}, {"files", std::move(files)}};
}

std::optional<PrepareUploadRequest> decodePrepareUploadRequest(const Json &body, const QString &ip) {
    // presentValue gives nullptr when `body` is not an object, so the check below covers that case
    // too.
    const Json *info = presentValue(body, "info");
    const Json *files = presentValue(body, "files");
    if (!info || !info->is_object() || !files || !files->is_object())
        return std::nullopt;
    try {
        auto device = readDeviceInfo(*info, ip);
        if (!device)
            return std::nullopt;
        OrderedMap<TransferFileMeta> items;
        for (const auto &[key, value] : files->items()) {
            auto item = readFile(key, value);
            // One unusable item refuses the whole request; the items read before it are dropped.
            if (!item)
                return std::nullopt;
            // The id is copied out first, because the item that holds it is moved away in the same
            // call.
            const QString id = item->id();
            items.insert(id, std::move(*item));
        }
        return PrepareUploadRequest(std::move(*device), std::move(items));
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

Json encodePrepareUploadResponse(const QString &sessionId, const OrderedMap<QString> &tokens,
                                 const OrderedMap<qint64> &resumeOffsets) {
    Json files;
    JsonObjectWriter fileMembers(files);
    for (const auto &[id, token] : tokens)
        fileMembers.member(id.toStdString()) = token;
    Json response{{"sessionId", sessionId}, {"files", std::move(files)}};
    if (!resumeOffsets.isEmpty()) {
        Json offsets;
        JsonObjectWriter offsetMembers(offsets);
        for (const auto &[id, offset] : resumeOffsets)
            offsetMembers.member(id.toStdString()) = offset;
        response["resumeOffsets"] = std::move(offsets);
    }
    return response;
}

std::optional<PrepareUploadResponse> decodePrepareUploadResponse(const Json &body) {
    if (!body.is_object())
        return std::nullopt;
    try {
        const QString sessionId = readText(body, "sessionId");
        const Json *files = presentValue(body, "files");
        if (sessionId.isEmpty() || !files || !files->is_object())
            return std::nullopt;
        OrderedMap<QString> tokens;
        // Tokens are taken in their text form, so a number 42 is kept as "42" and does not refuse
        // the answer.
        for (const auto &[id, token] : files->items())
            tokens.insert(textFromUtf8(id), jsonTextForm(token));
        OrderedMap<qint64> offsets;
        // Resume offsets are optional: when absent or not an object, the map stays empty, and an
        // offset that does not parse counts as 0.
        if (const Json *resume = presentValue(body, "resumeOffsets"); resume && resume->is_object())
            for (const auto &[id, offset] : resume->items())
                offsets.insert(textFromUtf8(id), coerceInteger(&offset));
        return PrepareUploadResponse(sessionId, std::move(tokens), std::move(offsets));
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

} // namespace transfer
