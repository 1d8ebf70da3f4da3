#pragma once

#include "zelvan_transfer/core/models/transfer_session.h"

#include <QString>
#include <QtGlobal>

namespace ondrix::ui {

// "1 item" / "<n> items", and in Chinese "<n> <unit>".
QString itemCount(qint64 count, const QString &chineseUnit);
// "1 item · 2.0 KB" / "<n> items · <size>", and in Chinese "<n> <unit> · <size>" with the unit the
// screen uses ("项" or "个项目").
QString itemsWithSize(int count, qint64 bytes, const QString &chineseUnit);
// The characters of a text as a person counts them: a character outside the basic plane (an emoji) is one.
qsizetype characterCount(const QString &text);
// The first 16 characters of a fingerprint, all of it when shorter.
QString shortFingerprint(const QString &fingerprint);
// The member name of a status ("rejected"), as the error classification reads it.
QString transferStatusName(transfer::TransferStatus status);

} // namespace ondrix::ui
