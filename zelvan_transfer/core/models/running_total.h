#pragma once

#include <QtGlobal>
#include <limits>

namespace transfer {

// An exact sum of 64-bit amounts that are added and taken out again as values change, read stopped at the
// ends of the 64-bit range: sizes come from peers, and a sum past the range must read as its top instead of
// wrapping, however amounts come and go. Kept in 128 bits, as high × 2^64 + low.
class RunningTotal {
public:
    void add(qint64 amount) {
        const quint64 before = m_low;
        m_low += quint64(amount);
        m_high += (amount < 0 ? -1 : 0) + (m_low < before ? 1 : 0);
    }
    void subtract(qint64 amount) {
        const quint64 before = m_low;
        m_low -= quint64(amount);
        m_high -= (amount < 0 ? -1 : 0) + (m_low > before ? 1 : 0);
    }
    qint64 value() const {
        constexpr quint64 top = quint64(std::numeric_limits<qint64>::max());
        if (m_high == 0 && m_low <= top)
            return qint64(m_low);
        if (m_high == -1 && m_low > top)
            return qint64(m_low);
        return m_high < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    }

private:
    quint64 m_low = 0;
    qint64 m_high = 0;
};

} // namespace transfer
