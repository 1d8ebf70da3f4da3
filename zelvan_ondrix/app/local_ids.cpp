/*
 * Makes identifiers from an optional prefix, the wall clock in microseconds and a random number
 * that separates ids made in the same microsecond.
 */
#include "zelvan_ondrix/app/local_ids.h"

#include "zelvan_transfer/core/security/secure_random.h"

#include <chrono>

namespace ondrix {

namespace {

// With prefix "out_", clock 1700000000000000 and 57 drawn, the result is
// "out_1700000000000000_57"; the number is not padded, so lengths vary.
QString withRandom(const QString &prefix, quint64 bound) {
    return prefix + microsecondsNow() + u'_' + QString::number(transfer::secureRandomBelow(bound));
}

} // namespace

QString microsecondsNow() {
    using namespace std::chrono;
    return QString::number(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

QString outgoingSendId() {
    return withRandom(u"out_"_qs, 1u << 20);
}
QString broadcastId() {
    return withRandom(u"broadcast_"_qs, 1u << 20);
}
QString stagedFileId() {
    return withRandom(QString(), 1u << 30);
}

} // namespace ondrix
