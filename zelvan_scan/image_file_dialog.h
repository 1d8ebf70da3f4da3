#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Asks the user for one picture file. The scan code only sees this interface, so tests hand it a path
// without a dialog on screen.
class ZelvanImageFileDialog {
public:
    virtual ~ZelvanImageFileDialog() = default;

    // The chosen file's path, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> pickImage() = 0;
};

// The desktop's open-file dialog for one picture (png, jpg, jpeg, bmp, webp), application-modal.
class ZelvanDesktopImageFileDialog : public ZelvanImageFileDialog {
public:
    QCoro::Task<std::optional<QString>> pickImage() override;
};
