/*
 * Converts one history record between its fields and a JSON object. fromJson gathers the values
 * through the typed readers and gives up on the whole record as soon as one of them throws
 * JsonDecodeError. toJson writes the same keys back from m_fields. Timestamps pass through the two
 * helpers as local time, so the written text is a clock time that parseTimestamp later reads as
 * local again.
 */
#include "zelvan_transfer/core/models/transfer_history_record.h"

namespace transfer {

namespace {

// Local time without a zone designator. QDateTime keeps milliseconds, so the microsecond digits that the
// form allows never appear.
QString timestampText(const QDateTime &timestamp) {
    return timestamp.toLocalTime().toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz"_qs);
}

// An ISO 8601 date or date-time: with a zone or offset that instant, without one local time; the epoch
// when the text does not parse.
QDateTime parseTimestamp(const std::optional<QString> &text) {
    // Missing text becomes an invalid QDateTime, so it takes the same path to the epoch as text
    // that does not parse. On a machine at UTC+2, "2024-05-01T10:00:00Z" becomes 12:00 local time
    // and is written back as "2024-05-01T12:00:00.000".
    const QDateTime parsed = text ? QDateTime::fromString(*text, Qt::ISODateWithMs) : QDateTime();
    return parsed.isValid() ? parsed.toLocalTime() : QDateTime::fromMSecsSinceEpoch(0);
}

} // namespace

std::optional<TransferHistoryRecord> TransferHistoryRecord::fromJson(const Json &object) {
    if (!object.is_object())
        return std::nullopt;
    try {
        const Json *direction = presentValue(object, "direction");
        // The order of the tests matters: the pointer may be null, and get_ref throws on a value
        // that is not a string. A missing direction, another type or an unknown word therefore
        // reads as receive and does not reject the record.
        const bool isSend =
            direction && direction->is_string() && direction->get_ref<const std::string &>() == "send";
        return TransferHistoryRecord({
            .id = readText(object, "id"),
            .direction = isSend ? TransferDirection::send : TransferDirection::receive,
            .peerAlias = readText(object, "peerAlias"),
            .peerFingerprint = readText(object, "peerFingerprint"),
            .peerDeviceType = deviceTypeFromWire(presentValue(object, "peerDeviceType")),
            .fileCount = readInteger(object, "fileCount", 0),
            .totalBytes = readInteger(object, "totalBytes", 0),
            .primaryName = readText(object, "primaryName"),
            .savedPaths = readTextElements(object, "savedPaths"),
            .textPreview = readOptionalText(object, "textPreview"),
            .timestamp = parseTimestamp(readOptionalText(object, "timestamp")),
            .succeeded = readBool(object, "succeeded", false),
            .isWebDrop = readBool(object, "isWebDrop", false),
        });
    } catch (const JsonDecodeError &) {
        // The readers throw while the braces above are still being filled, so a half-read record
        // never reaches the caller.
        return std::nullopt;
    }
}

Json TransferHistoryRecord::toJson() const {
    // A missing preview is written as JSON null, which keeps the key in the object and
    // distinguishes it from an empty preview.
    return Json{
        {"id", m_fields.id},
        {"direction", enumName(m_fields.direction)},
        {"peerAlias", m_fields.peerAlias},
        {"peerFingerprint", m_fields.peerFingerprint},
        {"peerDeviceType", enumName(m_fields.peerDeviceType)},
        {"fileCount", m_fields.fileCount},
        {"totalBytes", m_fields.totalBytes},
        {"primaryName", m_fields.primaryName},
        {"savedPaths", m_fields.savedPaths},
        {"textPreview", m_fields.textPreview ? Json(*m_fields.textPreview) : Json()},
        {"timestamp", timestampText(m_fields.timestamp)},
        {"succeeded", m_fields.succeeded},
        {"isWebDrop", m_fields.isWebDrop},
    };
}

} // namespace transfer
