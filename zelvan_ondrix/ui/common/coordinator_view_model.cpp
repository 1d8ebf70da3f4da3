/*
 * Switches a view-model from one coordinator's change signal to another's.
 */
#include "zelvan_ondrix/ui/common/coordinator_view_model.h"

namespace ondrix::ui {

void CoordinatorViewModel::setCoordinator(TransferCoordinator *coordinator) {
    if (coordinator == m_coordinator)
        return;
    disconnect(m_link);
    m_coordinator = coordinator;
    if (coordinator)
        m_link = connect(coordinator, &TransferCoordinator::changed, this, &CoordinatorViewModel::refresh);
    // Runs before the signal, so its listeners find values already refreshed.
    refresh();
    Q_EMIT coordinatorChanged();
}

} // namespace ondrix::ui
