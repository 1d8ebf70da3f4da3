#include "zelvan/feedback/images_dialog.h"

#include <QCoroSignal>
#include <QFileDialog>
#include <memory>

QCoro::Task<QStringList> ZelvanDesktopImagesDialog::pickImages() {
    // Without a parent the dialog belongs to this coroutine alone, so no window can delete it under the wait.
    const auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("images (*.png *.jpg *.jpeg *.webp *.gif)"));
    dialog->open();
    const int result = co_await qCoro(dialog.get(), &QDialog::finished);
    co_return result == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
}
