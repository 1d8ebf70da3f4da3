/*
 * Turns each finished transfer into the texts and glyphs of one list row. The rows live in the
 * base list, which showRecords() fills; data() reads one of them by position and derives the asked
 * role from it on the spot, so no display text is cached here. The names QML binds to come from
 * roleNames(), which has to stay in step with the switch in data().
 */
#include "zelvan_ondrix/ui/history/history_record_model.h"

#include "zelvan_ondrix/l10n/peer_text.h"
#include "zelvan_ondrix/ui/common/display_texts.h"
#include "zelvan_ondrix/ui/common/file_type_icon.h"
#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"

namespace ondrix::ui {

namespace {

// The glyphs of a text record and of the two outcome tags.
constexpr char16_t notesGlyph[] = u"\u270E";
constexpr char16_t completedGlyph[] = u"\u2713";
constexpr char16_t incompleteGlyph[] = u"\u2715";

// A text on one line, cut to what a row can show: a received text may be a megabyte long.
QString rowTitle(const QString &text) {
    constexpr qsizetype shown = 200;
    // Cutting to 400 units first bounds the work of simplified(), which walks its whole input. The
    // second cut comes after whitespace runs have shrunk: 400 units that collapse to 250 still end
    // as 200.
    QString line = text.left(shown * 2).simplified().left(shown);
    // Never half a character.
    if (!line.isEmpty() && line.back().isHighSurrogate())
        line.chop(1);
    return line;
}

} // namespace

const transfer::TransferHistoryRecord *HistoryRecordModel::record(const QString &id) const {
    // The result points at the list's own element, so it holds only until the rows change; a
    // caller that keeps the record has to copy it.
    for (const transfer::TransferHistoryRecord &record : items())
        if (record.id() == id)
            return &record;
    return nullptr;
}

QString HistoryRecordModel::subtitle(const transfer::TransferHistoryRecord &record) {
    const QString separator = u" · "_qs;
    return peerText(record.peerAlias()) + separator + itemCount(record.fileCount(), u"项"_qs) + separator +
           transfer::SpeedMeter::formatBytes(record.totalBytes()) + separator +
           record.timestamp().toLocalTime().toString(u"HH:mm"_qs);
}

QVariant HistoryRecordModel::data(const QModelIndex &index, int role) const {
    // Rejects an invalid or out-of-range index, which at() below would not tolerate.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const transfer::TransferHistoryRecord &record = items().at(index.row());
    switch (role) {
    case RecordIdRole:
        return record.id();
    case IconRole:
        // A text preview, not the file name, decides that a record counts as text, here and for
        // the title.
        return record.textPreview() ? QString::fromUtf16(notesGlyph)
                                    : fileTypeGlyph(fileTypeIcon(record.primaryName(), std::nullopt));
    case TitleRole:
        return record.textPreview() ? rowTitle(*record.textPreview()) : record.primaryName();
    case SubtitleRole:
        return subtitle(record);
    case SucceededRole:
        return record.succeeded();
    case StatusLabelRole:
        return UiText::text(record.succeeded() ? u"historyCompleted" : u"historyIncomplete");
    case StatusIconRole:
        return QString::fromUtf16(record.succeeded() ? completedGlyph : incompleteGlyph);
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryRecordModel::roleNames() const {
    return {
        {RecordIdRole, "recordId"},       {IconRole, "recordIcon"},     {TitleRole, "recordTitle"},
        {SubtitleRole, "recordSubtitle"}, {SucceededRole, "succeeded"}, {StatusLabelRole, "statusLabel"},
        {StatusIconRole, "statusIcon"},
    };
}

} // namespace ondrix::ui
