/*
 * Gives the screens one access point to file dialogs and the clipboard. Each picker opens its
 * dialog, suspends its coroutine until the dialog finishes, and turns the outcome into plain
 * values. Callers go through current(), which returns the installed replacement or else one shared
 * platform object.
 */
#include "zelvan_ondrix/ui/common/desktop_services.h"

#include "zelvan_scan/image_file_dialog.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QFileDialog>
#include <QGuiApplication>
#include <memory>

namespace ondrix::ui {

namespace {

// The platform's dialogs, application-modal. Without a parent a dialog belongs to its coroutine alone, so
// no window can delete it under the wait.
class PlatformDesktopServices final : public DesktopServices {
public:
    QCoro::Task<QStringList> pickFiles() override {
        const auto dialog = std::make_unique<QFileDialog>();
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setFileMode(QFileDialog::ExistingFiles);
        dialog->open();
        // open() returns without blocking, so the wait happens here: the coroutine resumes with
        // the code that finished carries, and its frame keeps the dialog alive meanwhile.
        const int result = co_await qCoro(dialog.get(), &QDialog::finished);
        co_return result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    }

    QCoro::Task<std::optional<QString>> pickFolder() override {
        const auto dialog = std::make_unique<QFileDialog>();
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        dialog->open();
        const int result = co_await qCoro(dialog.get(), &QDialog::finished);
        const QStringList chosen = dialog->selectedFiles();
        // The empty check also guards first(), which may not be called on an empty list.
        if (result != QDialog::Accepted || chosen.isEmpty())
            co_return std::nullopt;
        co_return chosen.first();
    }

    QString clipboardText() const override { return QGuiApplication::clipboard()->text(); }
    void setClipboardText(const QString &text) override { QGuiApplication::clipboard()->setText(text); }
    ZelvanImageFileDialog &imageDialog() override { return m_imageDialog; }

private:
    ZelvanDesktopImageFileDialog m_imageDialog;
};

DesktopServices *replacement = nullptr;

} // namespace

DesktopServices &DesktopServices::current() {
    static PlatformDesktopServices platform;
    return replacement ? *replacement : platform;
}

// The bare pointer is kept, so the object must live for as long as it is installed.
void DesktopServices::setCurrent(DesktopServices *services) {
    replacement = services;
}

} // namespace ondrix::ui
