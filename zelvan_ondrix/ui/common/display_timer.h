#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace ondrix::ui {

// A one-shot timer of the screens, on the event loop's clock unless a test puts its own clock in place.
class DisplayTimer {
public:
    using Factory = std::function<std::unique_ptr<DisplayTimer>()>;

    virtual ~DisplayTimer() = default;
    // Starts anew: `fire` runs once, `after` from now, unless stopped first.
    virtual void start(std::chrono::milliseconds after, std::function<void()> fire) = 0;
    virtual void stop() = 0;

    static std::unique_ptr<DisplayTimer> make();
    // The timers made from now on; none puts the event loop's back.
    static void setFactoryForTesting(Factory factory);
};

} // namespace ondrix::ui
