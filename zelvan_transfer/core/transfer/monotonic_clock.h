#pragma once

#include <chrono>
#include <functional>

namespace transfer {

// The time source of everything that measures intervals; tests hand in their own.
using MonotonicClock = std::function<std::chrono::steady_clock::time_point()>;

inline MonotonicClock systemMonotonicClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

} // namespace transfer
