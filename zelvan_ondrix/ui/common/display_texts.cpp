#include "zelvan_ondrix/ui/common/display_texts.h"

#include "zelvan_ondrix/ui/common/interface_language.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"

namespace ondrix::ui {

QString itemsWithSize(int count, qint64 bytes, const QString &chineseUnit) {
    const QString size = transfer::SpeedMeter::formatBytes(bytes);
    const QString english =
        count == 1 ? u"1 item · %1"_qs.arg(size) : u"%1 items · %2"_qs.arg(count).arg(size);
    return UiLanguage::texts().choose(english, u"%1 %2 · %3"_qs.arg(count).arg(chineseUnit, size));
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
    case TransferStatus::rejected:
        break;
    }
    return u"rejected"_qs;
}

} // namespace ondrix::ui
