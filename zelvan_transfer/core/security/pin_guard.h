#pragma once

#include "zelvan_transfer/core/transfer/monotonic_clock.h"

#include <QHash>
#include <QString>
#include <chrono>

namespace transfer {

// Visits every character whatever the outcome, so the time taken does not tell where a guess went wrong.
bool pinEquals(QStringView candidate, QStringView pin);

// The PIN check of a server, slowed down for guessers: after 5 wrong PINs from one address, that address is
// refused without a check for 1 s, and each further wrong PIN doubles that time, up to 5 minutes. A right PIN
// clears the address's count.
class PinGuard {
public:
    static constexpr int freeAttempts = 5;
    static constexpr std::chrono::seconds firstLockout{1};
    static constexpr std::chrono::seconds longestLockout{300};

    explicit PinGuard(MonotonicClock clock = systemMonotonicClock());

    // True when `candidate` equals `pin` and `address` is not locked out.
    bool check(const QString &address, QStringView candidate, QStringView pin);

private:
    struct Attempts {
        int failures = 0;
        std::chrono::steady_clock::time_point lockedUntil;
    };
    MonotonicClock m_clock;
    QHash<QString, Attempts> m_attempts;
};

} // namespace transfer
