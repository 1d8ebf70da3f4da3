/*
 * Declares two painted QML items that are driven by their properties alone. In each of them the
 * properties share one changed() signal, which the constructor ties to a repaint, so a new
 * property with the same notifier repaints without further wiring.
 */
#pragma once

#include "vekton_ui/core/tokens/tokens.h"

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The ambient background's blobs, light bands and stars (page), or the bars' smaller sheen.
class VekAmbiencePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool sheen MEMBER m_sheen NOTIFY changed)
    Q_PROPERTY(QList<QColor> blobs MEMBER m_blobs NOTIFY changed)
    Q_PROPERTY(QColor light MEMBER m_light NOTIFY changed)
    Q_PROPERTY(QColor tint MEMBER m_tint NOTIFY changed)
    Q_PROPERTY(double strength MEMBER m_strength NOTIFY changed)
    Q_PROPERTY(double sheenOpacity MEMBER m_opacity NOTIFY changed)
    Q_PROPERTY(int starCount READ starCount NOTIFY changed)

public:
    explicit VekAmbiencePainter(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
    // Worked out on each call from the strength and the sheen flag; both notify through changed(),
    // which keeps bindings to the count current.
    int starCount() const;

Q_SIGNALS:
    void changed();

private:
    void paintPage(QPainter *painter);
    void paintSheen(QPainter *painter);
    void paintStars(QPainter *painter, int perFullStrength);

    bool m_sheen = false;
    QList<QColor> m_blobs;
    QColor m_light = Qt::white;
    QColor m_tint = Qt::white;
    double m_strength = 0;
    // Scales the alpha of the page's light bands too, not only that of the sheen.
    double m_opacity = 0;
};

// The subtle ambiance's soft glow: a radial gradient centred towards the top-left of the item.
class VekRadialGlow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QList<QColor> colors MEMBER m_colors NOTIFY changed)

public:
    explicit VekRadialGlow(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    // Listed from the centre outwards; nothing is drawn with fewer than three.
    QList<QColor> m_colors;
};
