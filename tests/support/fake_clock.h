#pragma once

#include "zelvan_transfer/core/transfer/monotonic_clock.h"

#include <chrono>

// A monotonic clock that moves only when the test says so.
class FakeClock {
public:
    transfer::MonotonicClock clock() {
        return [this] { return m_now; };
    }
    void set(std::chrono::milliseconds sinceStart) {
        m_now = std::chrono::steady_clock::time_point(sinceStart);
    }

private:
    std::chrono::steady_clock::time_point m_now;
};
