/*
 * Builds the services, then a controller that reaches their appearance file through two callbacks.
 */
#include "zelvan_ondrix/startup/startup.h"

namespace ondrix {

QCoro::Task<ApplicationStart> loadApplication() {
    ApplicationStart start;
    start.services = co_await HostServices::load();
    // The pointer stays good when start is moved out, since the services live on the heap behind a
    // unique_ptr.
    const AppearanceStorage *storage = &start.services->appearanceStorage();
    auto read = [storage] { return storage->read(); };
    auto write = [storage](QString text) { return storage->write(std::move(text)); };
    start.appearance = co_await ZelvanAppearanceController::load(QColor::fromRgba(defaultSeedColor),
                                                                 std::move(read), std::move(write));
    co_return start;
}

} // namespace ondrix
