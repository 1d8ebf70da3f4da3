#pragma once

#include "zelvan_ondrix/ui/common/head_growing_list.h"
#include "zelvan_transfer/core/models/transfer_history_record.h"

#include <QtQml/qqmlregistration.h>

namespace ondrix::ui {

// The coordinator's history as rows, newest first. A new record becomes one inserted row and a cleared
// history removed rows, so the list is not rebuilt while transfers tick.
class HistoryRecordModel : public HeadGrowingList<transfer::TransferHistoryRecord> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the History tab's model")

public:
    enum Role {
        RecordIdRole = Qt::UserRole + 1,
        IconRole,
        TitleRole,
        SubtitleRole,
        SucceededRole,
        StatusLabelRole,
        StatusIconRole,
    };

    using HeadGrowingList::HeadGrowingList;

    void showRecords(const QList<transfer::TransferHistoryRecord> &records) { show(records); }
    const transfer::TransferHistoryRecord *record(const QString &id) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row's subtitle: peer, item count, size and the local time of day.
    static QString subtitle(const transfer::TransferHistoryRecord &record);

protected:
    QString keyOf(const transfer::TransferHistoryRecord &record) const override { return record.id(); }
};

} // namespace ondrix::ui
