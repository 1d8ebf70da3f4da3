// Pairing links, web links and typed addresses: whatever is read names a host; a pairing link a positive
// port and a typed address a port a socket can use. (A web link keeps whatever port it states: it is only
// offered for copying, never probed.)

#include "fuzz_support.h"
#include "zelvan_transfer/core/pairing/share_target.h"

using namespace transfer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzz::ensureApplication();
    const auto target = parseShareTarget(fuzz::text(data, size));
    if (!target)
        return 0;
    FUZZ_CHECK(!target->ip().isEmpty());
    if (target->kind() == ShareTargetKind::pairing)
        FUZZ_CHECK(target->port() > 0);
    if (target->kind() == ShareTargetKind::manualAddress)
        FUZZ_CHECK(target->port() > 0 && target->port() <= 65535 && !target->ip().contains(u':'));
    return 0;
}
