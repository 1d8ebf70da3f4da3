#pragma once

#include "zelvan_ondrix/ui/common/coordinator_type.h"

#include <QObject>
#include <QPointer>

namespace ondrix::ui {

// A view-model that follows the coordinator: `refresh` runs when the coordinator is set and at each of its
// change notifications.
class CoordinatorViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ondrix::TransferCoordinator *coordinator READ coordinator WRITE setCoordinator NOTIFY
                   coordinatorChanged)

public:
    using QObject::QObject;

    TransferCoordinator *coordinator() const { return m_coordinator; }
    void setCoordinator(TransferCoordinator *coordinator);

Q_SIGNALS:
    void coordinatorChanged();

protected:
    virtual void refresh() = 0;

private:
    QPointer<TransferCoordinator> m_coordinator;
    QMetaObject::Connection m_link;
};

} // namespace ondrix::ui
