/*
 * Checks PINs and slows down repeated wrong guesses. Failures are counted per address in a hash,
 * and a right PIN outside a lockout removes the entry.
 */
#include "zelvan_transfer/core/security/pin_guard.h"

#include <algorithm>

namespace transfer {

bool pinEquals(QStringView candidate, QStringView pin) {
    // Unequal lengths set a bit that no later OR can clear, so a candidate that is only the start
    // of the PIN still differs.
    char16_t difference = candidate.size() == pin.size() ? 0 : 1;
    for (qsizetype i = 0; i < candidate.size(); ++i)
        difference |= candidate[i].unicode() ^ (i < pin.size() ? pin[i].unicode() : 0);
    return difference == 0;
}

PinGuard::PinGuard(MonotonicClock clock)
    : m_clock(std::move(clock)) {}

bool PinGuard::check(const QString &address, QStringView candidate, QStringView pin) {
    const auto now = m_clock();
    const auto found = m_attempts.find(address);
    if (found != m_attempts.end() && now < found->lockedUntil)
        return false;
    if (pinEquals(candidate, pin)) {
        m_attempts.remove(address);
        return true;
    }
    Attempts &attempts = m_attempts[address];
    ++attempts.failures;
    // The 5th failure locks for 1 s, the 6th for 2 s, and the 14th for 300 s instead of 512 s.
    if (attempts.failures >= freeAttempts) {
        // The shift stops growing long before it could overflow: 2^9 s already exceeds the longest lockout.
        const int doublings = std::min(attempts.failures - freeAttempts, 16);
        attempts.lockedUntil =
            now + std::min<std::chrono::seconds>(firstLockout * (1 << doublings), longestLockout);
    }
    return false;
}

} // namespace transfer
