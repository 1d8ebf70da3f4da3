#include "zelvan/feedback/ticket_time.h"

namespace {

QString twoDigits(int value) {
    return u"%1"_qs.arg(value, 2, 10, QChar(u'0'));
}

// The local time of `seconds`, or none when it is not after the epoch or no date can hold it.
std::optional<QDateTime> localTime(qint64 seconds) {
    if (seconds <= 0)
        return std::nullopt;
    const QDateTime time = QDateTime::fromSecsSinceEpoch(seconds);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

QString clock(const QDateTime &time) {
    return twoDigits(time.time().hour()) + u':' + twoDigits(time.time().minute());
}

// "MM-dd" in the year of `now`, else "yyyy-MM-dd"; none on the day of `now`.
std::optional<QString> dateUnlessToday(const QDateTime &time, const QDateTime &now) {
    const QDate date = time.date();
    if (date == now.date())
        return std::nullopt;
    const QString monthDay = twoDigits(date.month()) + u'-' + twoDigits(date.day());
    return date.year() == now.date().year() ? monthDay : QString::number(date.year()) + u'-' + monthDay;
}

} // namespace

QString zelvanTicketListTime(qint64 seconds, const QDateTime &now) {
    const auto time = localTime(seconds);
    if (!time)
        return {};
    return dateUnlessToday(*time, now).value_or(clock(*time));
}

QString zelvanTicketSeparatorTime(qint64 seconds, const QDateTime &now) {
    const auto time = localTime(seconds);
    if (!time)
        return {};
    const auto date = dateUnlessToday(*time, now);
    return date ? *date + u' ' + clock(*time) : clock(*time);
}
