#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class ZelvanImageFileDialog;

namespace ondrix::ui {

// What the screens ask of the desktop: the file dialogs, the clipboard and the picture dialog of the QR
// scan. Tests put their own in place with `setCurrent`.
class DesktopServices {
public:
    virtual ~DesktopServices() = default;
    // The chosen files; empty when cancelled.
    virtual QCoro::Task<QStringList> pickFiles() = 0;
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
    // The clipboard's plain text; empty when it holds none.
    virtual QString clipboardText() const = 0;
    virtual void setClipboardText(const QString &text) = 0;
    virtual ZelvanImageFileDialog &imageDialog() = 0;

    static DesktopServices &current();
    // Not owned; none puts the desktop's own back.
    static void setCurrent(DesktopServices *services);
};

} // namespace ondrix::ui
