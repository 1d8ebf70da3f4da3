#pragma once

#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/core/transfer/cancel_token.h"

#include <QList>
#include <memory>
#include <qcoro/qcorotask.h>

namespace transfer {

// Gives every file of up to 32 MiB that has none its SHA-256, so the receiver can check it; the hashes run
// off the event loop, a few at once. A file that cannot be read fails the whole send with
// TransferStateError: it would otherwise go out unchecked, or not at all, behind the user's back. A
// cancelled send stops hashing and fails here too; the caller sees that it was cancelled.
QCoro::Task<QList<TransferFileMeta>> withSha256IfSmall(QList<TransferFileMeta> items,
                                                       std::shared_ptr<CancelToken> token);

} // namespace transfer
