#pragma once

#include <QBitArray>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace ondrix::ui {

// The modules of a QR code: byte mode, error correction M, the smallest version that holds the data.
struct QrMatrix {
    int size = 0; // modules per side; 0 when the data does not fit
    QBitArray dark;
    bool isDark(int x, int y) const { return dark.testBit(y * size + x); }
};
QrMatrix encodeQr(const QByteArray &data);

// A QR code drawn square: dark modules on a light ground with a quiet zone of four modules in every theme,
// since phone cameras read neither inverted codes nor codes without a margin.
class QrCodeItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString data READ data WRITE setData NOTIFY dataChanged)
    Q_PROPERTY(int moduleCount READ moduleCount NOTIFY dataChanged)

public:
    static constexpr int quietZone = 4;

    explicit QrCodeItem(QQuickItem *parent = nullptr);

    const QString &data() const { return m_data; }
    void setData(const QString &data);
    int moduleCount() const { return m_matrix.size; }
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void dataChanged();

private:
    QString m_data;
    QrMatrix m_matrix;
};

} // namespace ondrix::ui
