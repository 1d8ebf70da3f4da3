/*
 * Turns counts, sizes, fingerprints and statuses into the short texts the screens show.
 */
#include "zelvan_ondrix/ui/common/display_texts.h"

#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"

namespace ondrix::ui {

QString itemCount(qint64 count, const QString &chineseUnit) {
    // Zero takes the plural, giving "0 items"; 1 is the lone singular.
    const QString english = count == 1 ? u"1 item"_qs : u"%1 items"_qs.arg(count);
    return UiLanguage::texts().choose(english, u"%1 %2"_qs.arg(count).arg(chineseUnit));
}

QString itemsWithSize(int count, qint64 bytes, const QString &chineseUnit) {
    return itemCount(count, chineseUnit) + u" · "_qs + transfer::SpeedMeter::formatBytes(bytes);
}

qsizetype characterCount(const QString &text) {
    // Counts code points by converting to UTF-32: the letter a followed by an emoji outside the
    // basic plane is three UTF-16 units but gives 2.
    return text.toUcs4().size();
}

QString shortFingerprint(const QString &fingerprint) {
    return fingerprint.left(16);
}

QString transferStatusName(transfer::TransferStatus status) {
    using transfer::TransferStatus;
    switch (status) {
    case TransferStatus::waitingAccept:
        return u"waitingAccept"_qs;
    case TransferStatus::transferring:
        return u"transferring"_qs;
    case TransferStatus::completed:
        return u"completed"_qs;
    case TransferStatus::failed:
        return u"failed"_qs;
    case TransferStatus::cancelled:
        return u"cancelled"_qs;
    // Leaves the switch for the shared return, which also answers a value outside the enumeration.
    case TransferStatus::rejected:
        break;
    }
    return u"rejected"_qs;
}

} // namespace ondrix::ui
