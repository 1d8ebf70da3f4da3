#pragma once

#include "zelvan_transfer/core/models/transfer_history_record.h"
#include "zelvan_transfer/core/models/transfer_settings.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace transfer {
class DataProtection;
}

namespace ondrix {

// The settings stored at `path`; none when the file is missing or cannot be used. A file that exists but
// cannot be used is first copied to "<path>.unreadable", so that the write that will replace it does not
// silently lose the user's trusted devices and PIN.
std::optional<transfer::TransferSettings> loadSettingsFile(const QString &path,
                                                           const transfer::DataProtection &protection);

// The records stored at `path` in file order: elements that are not objects are skipped, and the first
// record that does not convert ends the list with the records before it. Empty when the file is missing or
// holds no list.
QList<transfer::TransferHistoryRecord> loadHistoryFile(const QString &path);

// Puts `record` at the head and keeps the newest `limit` records.
void insertNewestFirst(QList<transfer::TransferHistoryRecord> &history,
                       transfer::TransferHistoryRecord record, qsizetype limit);

// The text of "history.json": a compact JSON array of the records in their order.
QByteArray historyFileText(const QList<transfer::TransferHistoryRecord> &history);

} // namespace ondrix
