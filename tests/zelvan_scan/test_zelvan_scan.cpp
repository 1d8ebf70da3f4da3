/*
 * Checks that QR codes are read from picture bytes, from a picked file and through the desktop
 * file dialog. codePicture() draws a code in memory and encoded() turns it into file bytes; these
 * go straight to decodeQrBytes() or into a temporary file whose path a FixedDialog hands over.
 * Unreadable data, a picture without a code, a missing file and a cancelled dialog all give an
 * empty optional, so the tests expect no separate error.
 */
#include "tests/support/test_files.h"
#include "zelvan_scan/zelvan_scan.h"

#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qrencode.h>

namespace {

// The + and & must come back unchanged: the reader returns the text of the code and does not
// decode it as a link.
const QString pairLink =
    QStringLiteral("rodedidazov://pair?ip=192.168.1.20&port=53317&fp=ab12&https=1&alias=Desk+1");

// A QR code of `text` drawn at `module` pixels per module, centred on a white canvas of `canvas`.
QImage codePicture(const QString &text, QSize canvas, int module,
                   QImage::Format format = QImage::Format_RGB32) {
    // Version 0 lets the library take the smallest code that fits, and the last argument keeps
    // upper and lower case apart. The text is passed as UTF-8 bytes, which the Chinese sample
    // needs.
    QRcode *code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    Q_ASSERT(code);
    QImage image(canvas, format);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The code's width has no light border in it, so the canvas must leave one. pairLink takes 37
    // modules: at 5 pixels each that is 185, which on 320x240 puts the origin at (67, 27).
    const int side = code->width * module;
    const QPoint origin((canvas.width() - side) / 2, (canvas.height() - side) / 2);
    // The modules lie row by row, one byte each, and only the lowest bit tells dark from light.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                painter.fillRect(origin.x() + x * module, origin.y() + y * module, module, module, Qt::black);
    // The painter has to let go of the image before it is returned.
    painter.end();
    // The code belongs to the caller and has to be freed with the library's own function.
    QRcode_free(code);
    return image;
}

QByteArray encoded(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result is stored first because Q_ASSERT drops its expression in release builds, and the
    // save would be dropped with it.
    const bool saved = image.save(&buffer, format, 90);
    Q_ASSERT(saved);
    return bytes;
}

// Light modules fully transparent but white in their colour values: only a reader that ignores alpha
// sees the code.
QImage transparentLightModules() {
    QImage image = codePicture(pairLink, {300, 300}, 6, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        // Format_ARGB32 holds one QRgb per pixel, which is what makes this cast valid. Dark
        // modules have red 0, so they stay opaque.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qRed(line[x]) == 255)
                line[x] = qRgba(255, 255, 255, 0);
    }
    return image;
}

// Answers at once with a fixed path, where an empty optional stands for a cancelled dialog, so
// scanning can be tested without a window.
class FixedDialog : public ZelvanImageFileDialog {
public:
    explicit FixedDialog(std::optional<QString> path)
        : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickImage() override { co_return m_path; }

private:
    std::optional<QString> m_path;
};

} // namespace

class TestZelvanScan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decodesPictures_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::optional<QString>>("expected");

        const QImage small = codePicture(pairLink, {320, 240}, 5);
        QTest::newRow("png") << encoded(small, "PNG") << std::optional(pairLink);
        QTest::newRow("jpeg") << encoded(small, "JPEG") << std::optional(pairLink);
        QTest::newRow("bmp") << encoded(small, "BMP") << std::optional(pairLink);
        QTest::newRow("webp") << encoded(small, "WEBP") << std::optional(pairLink);
        QTest::newRow("grey-scale png")
            << encoded(small.convertToFormat(QImage::Format_Grayscale8), "PNG") << std::optional(pairLink);
        QTest::newRow("transparent light modules")
            << encoded(transparentLightModules(), "PNG") << std::optional(pairLink);
        // At 24 pixels per module the code is 888 pixels wide, less than a quarter of the
        // picture's width, so it has to be found inside a large empty area.
        QTest::newRow("landscape photo 4000x3000")
            << encoded(codePicture(pairLink, {4000, 3000}, 24), "JPEG") << std::optional(pairLink);
        QTest::newRow("portrait photo 900x2600")
            << encoded(codePicture(pairLink, {900, 2600}, 12), "PNG") << std::optional(pairLink);
        const QString chinese = QStringLiteral("网页快传 http://127.0.0.1:53318/d/abc");
        QTest::newRow("utf-8 text") << encoded(codePicture(chinese, {300, 300}, 6), "PNG")
                                    << std::optional(chinese);

        QImage blank(640, 480, QImage::Format_RGB32);
        blank.fill(Qt::darkCyan);
        QTest::newRow("no code") << encoded(blank, "PNG") << std::optional<QString>();
        QTest::newRow("not a picture") << QByteArray("hello, not an image") << std::optional<QString>();
        // Sixty bytes cover the PNG signature and header but not the whole picture, so the format
        // is recognised and the decoding fails later.
        QTest::newRow("cut-off png") << encoded(small, "PNG").left(60) << std::optional<QString>();
        QTest::newRow("empty") << QByteArray() << std::optional<QString>();
    }

    void decodesPictures() {
        QFETCH(QByteArray, bytes);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(ZelvanScan::decodeQrBytes(bytes), expected);
    }

    void refusesPicturesAboveTheSizeLimit() {
        // Decoders ignore what follows the end of a PNG, so only the size tells these two apart.
        QByteArray atLimit = encoded(codePicture(pairLink, {200, 200}, 4), "PNG");
        // Fills the data up to exactly maxPictureBytes, which is still accepted. The single byte
        // appended afterwards takes it over the limit.
        atLimit.append(ZelvanScan::maxPictureBytes - atLimit.size(), '\0');
        QCOMPARE(ZelvanScan::decodeQrBytes(atLimit), std::optional(pairLink));
        atLimit.append('\0');
        QCOMPARE(ZelvanScan::decodeQrBytes(atLimit), std::optional<QString>());
    }

    void scanReadsThePickedFileByContent() {
        QTemporaryDir dir;
        // JPEG data under a .png name.
        const QString path = dir.filePath(QStringLiteral("screenshot.png"));
        test_files::write(path, encoded(codePicture(pairLink, {300, 300}, 6), "JPEG"));

        FixedDialog picked(path);
        QCOMPARE(QCoro::waitFor(ZelvanScan::scan(picked, {})), std::optional(pairLink));
        FixedDialog cancelled(std::nullopt);
        QCOMPARE(QCoro::waitFor(ZelvanScan::scan(cancelled, {})), std::optional<QString>());
        FixedDialog missing(dir.filePath(QStringLiteral("gone.png")));
        QCOMPARE(QCoro::waitFor(ZelvanScan::pickAndDecodeQr(missing)), std::optional<QString>());
        // A file that reports no size and never ends is read no further than the limit.
        FixedDialog endless(QStringLiteral("/dev/zero"));
        QCOMPARE(QCoro::waitFor(ZelvanScan::pickAndDecodeQr(endless)), std::optional<QString>());
    }

    void desktopDialogOffersPicturesAndReturnsTheChoice() {
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("code.png"));
        // An empty file is enough, since the dialog returns the path without reading the picture.
        test_files::write(chosen, {});
        QStringList filters;
        // waitFor() blocks until the dialog is answered, so the answer is queued beforehand and
        // runs from the event loop once the dialog is open.
        QTimer::singleShot(0, this, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *dialog = qobject_cast<QFileDialog *>(widget)) {
                    filters = dialog->nameFilters();
                    dialog->selectFile(chosen);
                    // accept() is protected in QFileDialog but public in QDialog. It is virtual,
                    // so the file dialog's own version still runs.
                    static_cast<QDialog *>(dialog)->accept();
                }
        });
        ZelvanDesktopImageFileDialog dialog;
        QCOMPARE(QCoro::waitFor(dialog.pickImage()), std::optional(chosen));
        QCOMPARE(filters, QStringList{QStringLiteral("images (*.png *.jpg *.jpeg *.bmp *.webp)")});

        // The same dialog object is used a second time, now rejected, so the earlier choice must
        // not come back.
        QTimer::singleShot(0, this, [] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (auto *fileDialog = qobject_cast<QFileDialog *>(widget))
                    fileDialog->reject();
        });
        QCOMPARE(QCoro::waitFor(dialog.pickImage()), std::optional<QString>());
    }
};

QTEST_MAIN(TestZelvanScan)
#include "test_zelvan_scan.moc"
