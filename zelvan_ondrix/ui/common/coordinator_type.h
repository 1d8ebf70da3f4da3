#pragma once

#include "zelvan_ondrix/app/transfer_coordinator.h"

#include <QtQml/qqml.h>

namespace ondrix::ui {

// The application's coordinator as a QML type: screens receive it from the shell and hand it to their
// view-models; QML never makes one.
struct TransferCoordinatorForeign {
    Q_GADGET
    QML_FOREIGN(ondrix::TransferCoordinator)
    QML_NAMED_ELEMENT(TransferCoordinator)
    QML_UNCREATABLE("made by the application")
};

} // namespace ondrix::ui
