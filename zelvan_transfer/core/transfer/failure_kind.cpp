/*
 * Sorts failures into kinds, by type for a thrown error and by number for a peer's HTTP status.
 */
#include "zelvan_transfer/core/transfer/failure_kind.h"

namespace transfer {

FailureKind failureKindOf(const std::exception &error) {
    // The cast finds derived types too: a FileSystemException gives fileSystem, while a
    // std::bad_alloc fails it and gives unknown.
    const auto *known = dynamic_cast<const TransferError *>(&error);
    return known ? known->kind() : FailureKind::unknown;
}

FailureKind failureKindOfStatus(int status) {
    switch (status) {
    case 401:
        return FailureKind::pinRequired;
    case 403:
        return FailureKind::rejected;
    case 404:
        return FailureKind::notFound;
    case 409:
    case 500:
        return FailureKind::peerProtocol;
    case 422:
        return FailureKind::integrity;
    case 499: // the receiver's side cancelled the session
        return FailureKind::cancelled;
    default:
        return FailureKind::unknown;
    }
}

} // namespace transfer
