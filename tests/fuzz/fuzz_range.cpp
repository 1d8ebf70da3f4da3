// The Range header of a file download: the first two bytes give the file size, the rest is the header.
// A range that is given lies within the file.

#include "fuzz_support.h"
#include "zelvan_transfer/engine/http/byte_range.h"

using namespace transfer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2)
        return 0;
    const qint64 fileSize = data[0] << 8 | data[1];
    if (const auto range = parseRange(fuzz::bytes(data + 2, size - 2), fileSize))
        FUZZ_CHECK(0 <= range->start && range->start <= range->end && range->end < fileSize);
    return 0;
}
