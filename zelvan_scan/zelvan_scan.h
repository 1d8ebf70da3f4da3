#pragma once

#include "zelvan_scan/image_file_dialog.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

// Texts of the camera screen. The desktop build has no camera screen and never shows them.
struct ZelvanScanLabels {
    QString title;
    QString hint;
    QString cameraDenied;
    QString gallery;
    QString notFound;
    std::optional<QString> extra;
};

// Reads a QR code out of a picture file the user picks.
class ZelvanScan {
public:
    // Pictures above this size are refused unread.
    static constexpr qint64 maxPictureBytes = 64LL * 1024 * 1024;

    // On the desktop there is no camera: the labels are unused and the dialog opens straight away.
    static QCoro::Task<std::optional<QString>> scan(ZelvanImageFileDialog &dialog,
                                                    const ZelvanScanLabels &labels);

    // None when the dialog was cancelled, the file cannot be read or holds no readable code.
    static QCoro::Task<std::optional<QString>> pickAndDecodeQr(ZelvanImageFileDialog &dialog);

    // The text of the QR code in an image file's bytes; the format is recognised from the content.
    // None for an unknown or broken format, a picture too large, or no readable code.
    static std::optional<QString> decodeQrBytes(const QByteArray &bytes);
};
