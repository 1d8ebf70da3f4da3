#pragma once

#include "zelvan_transfer/core/models/transfer_file.h"
#include "zelvan_transfer/engine/transfer/sending/file_upload.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace transfer {

// An item the receiver accepted: where its upload starts and the token the receiver gave it.
struct AcceptedUpload {
    TransferFileMeta item;
    qint64 offset = 0;
    QString token;
};

enum class UploadsEnd { completed, failed, cancelled };

// Uploads the accepted items in groups, in the order given: files of 8 MiB or more alone, smaller ones
// three at a time. Each item's end goes into the session when its group is done; no further group starts
// once one item failed or the send was cancelled.
QCoro::Task<UploadsEnd> uploadInGroups(SendContext &context, QList<AcceptedUpload> uploads);

} // namespace transfer
