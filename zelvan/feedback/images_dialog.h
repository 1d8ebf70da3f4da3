#pragma once

#include <QCoro/QCoroTask>
#include <QStringList>

// Asks the user for pictures to attach. The pages only see this interface, so tests hand them paths
// without a dialog on screen.
class ZelvanImagesDialog {
public:
    virtual ~ZelvanImagesDialog() = default;

    // The chosen files' paths in the dialog's order; empty when the user cancelled.
    virtual QCoro::Task<QStringList> pickImages() = 0;
};

// The desktop's open-files dialog for pictures (png, jpg, jpeg, webp, gif), application-modal.
class ZelvanDesktopImagesDialog : public ZelvanImagesDialog {
public:
    QCoro::Task<QStringList> pickImages() override;
};
