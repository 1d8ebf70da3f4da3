/*
 * Hands out one-shot timers, from a test's factory when one is installed and otherwise backed by a
 * QTimer.
 */
#include "zelvan_ondrix/ui/common/display_timer.h"

#include <QTimer>

namespace ondrix::ui {

namespace {

class LoopTimer final : public DisplayTimer {
public:
    LoopTimer() {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_fire)
                m_fire();
        });
    }
    void start(std::chrono::milliseconds after, std::function<void()> fire) override {
        // Restarting a running QTimer drops its earlier deadline, and the earlier callback is
        // replaced along with it.
        m_fire = std::move(fire);
        m_timer.start(after);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

DisplayTimer::Factory &factory() {
    static DisplayTimer::Factory made;
    return made;
}

} // namespace

std::unique_ptr<DisplayTimer> DisplayTimer::make() {
    // The factory is looked up at each call, so timers already handed out keep their kind when it
    // changes.
    return factory() ? factory()() : std::make_unique<LoopTimer>();
}

void DisplayTimer::setFactoryForTesting(Factory made) {
    factory() = std::move(made);
}

} // namespace ondrix::ui
