#pragma once

#include "zelvan/appearance/appearance_controller.h"
#include "zelvan_ondrix/services/host_services.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace ondrix {

// What the root view is started with. The services outlive the controller, whose storage callbacks use them.
struct ApplicationStart {
    std::unique_ptr<HostServices> services;
    std::unique_ptr<ZelvanAppearanceController> appearance;
};

inline constexpr QRgb defaultSeedColor = 0xFF5658E8;

// The application's loading order: the host services first, then the appearance controller reading and
// writing "appearance.json" through the services' appearance storage.
QCoro::Task<ApplicationStart> loadApplication();

} // namespace ondrix
