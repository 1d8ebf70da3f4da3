#pragma once

#include <QDateTime>
#include <QString>

// Times of the ticket pages, in the local time zone; seconds of 0 or less give the empty text.

// "HH:mm" on the same day as `now`, "MM-dd" in the same year, else "yyyy-MM-dd".
QString zelvanTicketListTime(qint64 seconds, const QDateTime &now = QDateTime::currentDateTime());

// "HH:mm" on the same day as `now`, else the date as in the list and the time after a space.
QString zelvanTicketSeparatorTime(qint64 seconds, const QDateTime &now = QDateTime::currentDateTime());
