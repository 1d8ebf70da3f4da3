/*
 * Encodes a string into a matrix of modules and paints it as black squares on white. setData()
 * encodes once and keeps the matrix, so repainting at another size needs no new encoding. If
 * encoding fails, the matrix size stays 0 and paint() leaves a plain white square.
 */
#include "zelvan_ondrix/ui/common/qr_code_item.h"

#include <QPainter>
#include <cmath>
#include <memory>
#include <qrencode.h>

namespace ondrix::ui {

QrMatrix encodeQr(const QByteArray &data) {
    // Version 0 asks for the smallest version that holds the data.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    QrMatrix matrix;
    if (!code)
        return matrix;
    matrix.size = code->width;
    matrix.dark.resize(code->width * code->width);
    // The lowest bit of each byte is the module's colour; the other bits are the encoder's own
    // marks. Bytes run row by row, the order isDark() relies on.
    for (int i = 0; i < code->width * code->width; ++i)
        matrix.dark.setBit(i, code->data[i] & 1);
    return matrix;
}

QrCodeItem::QrCodeItem(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(false);
}

void QrCodeItem::setData(const QString &data) {
    if (data == m_data)
        return;
    m_data = data;
    m_matrix = encodeQr(data.toUtf8());
    update();
    Q_EMIT dataChanged();
}

void QrCodeItem::paint(QPainter *painter) {
    const double side = std::min(width(), height());
    painter->fillRect(QRectF(0, 0, side, side), Qt::white);
    if (m_matrix.size == 0)
        return;
    // Whole pixels per module, so that no seams run between modules; what is left widens the quiet zone.
    const int span = m_matrix.size + 2 * quietZone;
    // For a side of 200 and 21 modules the span is 29, a module gets 6 pixels and the code starts
    // at (200 - 126) / 2 = 37.
    const int module = std::max(1, int(side / span));
    const double origin = (side - module * m_matrix.size) / 2;
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::black);
    for (int y = 0; y < m_matrix.size; ++y) {
        for (int x = 0; x < m_matrix.size; ++x) {
            if (m_matrix.isDark(x, y))
                painter->drawRect(
                    QRectF(std::floor(origin) + x * module, std::floor(origin) + y * module, module, module));
        }
    }
}

} // namespace ondrix::ui
