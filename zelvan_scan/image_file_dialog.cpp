#include "zelvan_scan/image_file_dialog.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <memory>

QCoro::Task<std::optional<QString>> ZelvanDesktopImageFileDialog::pickImage() {
    // Without a parent the dialog belongs to this coroutine alone, so no window can delete it under the wait.
    const auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("images (*.png *.jpg *.jpeg *.bmp *.webp)"));
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    const QStringList chosen = dialog->selectedFiles();
    if (result != QDialog::Accepted || chosen.isEmpty())
        co_return std::nullopt;
    co_return chosen.first();
}
