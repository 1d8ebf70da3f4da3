// The peer protocol's decoders: device information and announcement, prepare-upload request and answer.
// The first byte picks the decoder, the rest is the JSON text. Whatever decodes must encode and decode again.

#include "fuzz_support.h"
#include "zelvan_transfer/core/protocol/localsend_codec.h"

using namespace transfer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0)
        return 0;
    // The selector byte is left out of the text; an input of one byte therefore parses empty text.
    const auto json = parseJson(fuzz::bytes(data + 1, size - 1));
    // Input that does not parse or decode ends quietly; the checks bind only what was accepted.
    if (!json)
        return 0;
    const QString ip = u"10.0.0.7"_qs;
    // The remainder maps each byte value to a decoder: 4 gives 1, the prepare-upload request.
    switch (data[0] % 3) {
    case 0:
        if (const auto device = decodeAnnouncement(*json, ip)) {
            // The address is handed in beside the JSON, so both passes get the same one.
            const auto again = decodeAnnouncement(encodeAnnouncement(*device, true), ip);
            FUZZ_CHECK(again && again->fingerprint() == device->fingerprint() &&
                       again->port() == device->port());
        }
        break;
    case 1:
        if (const auto request = decodePrepareUploadRequest(*json, ip)) {
            // The encoder takes a plain list, so the files are collected without their keys; the
            // check below then shows that the same keys come back.
            QList<TransferFileMeta> items;
            for (const auto &[id, item] : request->files())
                items.append(item);
            const auto again =
                decodePrepareUploadRequest(encodePrepareUploadRequest(request->info(), items), ip);
            FUZZ_CHECK(again && again->files().keys() == request->files().keys());
        }
        break;
    default:
        if (const auto answer = decodePrepareUploadResponse(*json)) {
            const auto again = decodePrepareUploadResponse(
                encodePrepareUploadResponse(answer->sessionId(), answer->files(), answer->resumeOffsets()));
            // Files and resume offsets go through the second pass too, but only the session id is
            // compared.
            FUZZ_CHECK(again && again->sessionId() == answer->sessionId());
        }
        break;
    }
    return 0;
}
