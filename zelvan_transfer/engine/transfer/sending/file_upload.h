#pragma once

#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/core/transfer/cancel_token.h"
#include "zelvan_transfer/core/transfer/failure_kind.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"
#include "zelvan_transfer/engine/transfer/sending/outgoing_session.h"
#include "zelvan_transfer/engine/transfer/sending/peer_connections.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace transfer {

struct UploadOutcome {
    enum class Kind { done, failed, cancelled } kind = Kind::done;
    QString error;
    FailureKind failure = FailureKind::unknown;
};

// What the uploads of one send share.
struct SendContext {
    std::shared_ptr<CancelToken> token;
    UploadClients clients;
    OutgoingSession &session;
    SpeedMeter meter;
    QString sessionId;
};

// Uploads one accepted item from `offset` on, reporting its bytes to the session as they go; a text
// travelled inside the prepare-upload request and is done at once. Never throws: the outcome says how the
// upload ended and why.
QCoro::Task<UploadOutcome> uploadOne(SendContext &context, TransferFileMeta item, qint64 offset,
                                     QString fileToken);

} // namespace transfer
