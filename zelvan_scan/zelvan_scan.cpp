#include "zelvan_scan/zelvan_scan.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
// Makes the reader hand out texts as UTF-8.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

namespace {

constexpr int maxDecodingSide = 1200;
// Bounds the memory a small file with huge declared dimensions can make the image decoder take.
constexpr int decoderAllocationLimitMiB = 256;

QImage readImage(const QByteArray &bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(decoderAllocationLimitMiB);
    return reader.read();
}

// A long side above the limit is brought to exactly the limit; the short side keeps the aspect ratio.
QImage limitSize(const QImage &image) {
    const int longSide = std::max(image.width(), image.height());
    if (longSide <= maxDecodingSide)
        return image;
    QSize target = image.size() * (double(maxDecodingSide) / longSide);
    if (image.width() >= image.height())
        target.setWidth(maxDecodingSide);
    else
        target.setHeight(maxDecodingSide);
    return image.scaled(target.expandedTo({1, 1}), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QCoro::Task<std::optional<QString>> ZelvanScan::scan(ZelvanImageFileDialog &dialog,
                                                     const ZelvanScanLabels &) {
    co_return co_await pickAndDecodeQr(dialog);
}

QCoro::Task<std::optional<QString>> ZelvanScan::pickAndDecodeQr(ZelvanImageFileDialog &dialog) {
    const std::optional<QString> path = co_await dialog.pickImage();
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    // One byte past the limit is enough to refuse the file, even one that reports no size and never ends.
    co_return decodeQrBytes(file.read(maxPictureBytes + 1));
}

std::optional<QString> ZelvanScan::decodeQrBytes(const QByteArray &bytes) {
    if (bytes.size() > maxPictureBytes)
        return std::nullopt;
    QImage image = readImage(bytes);
    if (image.isNull())
        return std::nullopt;
    // RGBA8888 keeps the colour values of transparent pixels (no premultiplying), and the reader skips the
    // alpha byte, so transparency does not darken anything.
    image = limitSize(image).convertToFormat(QImage::Format_RGBA8888);

    const ZXing::ImageView view(image.constBits(), image.width(), image.height(), ZXing::ImageFormat::RGBX,
                                int(image.bytesPerLine()));
    const auto hints = ZXing::DecodeHints()
                           .setFormats(ZXing::BarcodeFormat::QRCode)
                           .setBinarizer(ZXing::Binarizer::LocalAverage)
                           .setTryHarder(false)
                           .setTryRotate(false)
                           .setTryDownscale(false);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return std::nullopt;
    return QString::fromStdString(result.text());
}
