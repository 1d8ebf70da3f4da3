#pragma once

#include "vekton_ui/core/tokens/tokens.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The small picture of a page on a theme-mode card, in its frame: the light or the dark tokens, or both
// split along the diagonal from the top-right to the bottom-left corner (light above, dark below).
class VekModeThumbnail : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Token sets have no equality: every assignment repaints.
    Q_PROPERTY(VekTokens light READ light WRITE setLight NOTIFY changed)
    Q_PROPERTY(VekTokens dark READ dark WRITE setDark NOTIFY changed)
    // VekThemeMode: System shows both halves.
    Q_PROPERTY(int mode MEMBER m_mode NOTIFY changed)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor NOTIFY changed)
    Q_PROPERTY(double borderWidth MEMBER m_borderWidth NOTIFY changed)

public:
    explicit VekModeThumbnail(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
    const VekTokens &light() const { return m_light; }
    void setLight(const VekTokens &tokens);
    const VekTokens &dark() const { return m_dark; }
    void setDark(const VekTokens &tokens);

Q_SIGNALS:
    void changed();

private:
    void paintPage(QPainter *painter, const QRectF &rect, const VekTokens &tokens) const;

    VekTokens m_light = VekTokens::light();
    VekTokens m_dark = VekTokens::dark();
    int m_mode = 0;
    QColor m_borderColor = Qt::transparent;
    double m_borderWidth = 0;
};
