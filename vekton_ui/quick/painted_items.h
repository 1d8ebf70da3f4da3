#pragma once

#include "vekton_ui/core/tokens/tokens.h"

#include <QImage>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class VekOutline : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an enumeration")

public:
    // squircle: continuous corners on all four; top: on the top two only; stadium: a pill;
    // rounded: plain circular corners.
    enum Shape { Squircle, SquircleTop, Stadium, Rounded };
    Q_ENUM(Shape)
};

// The outline of a shape in a rectangle; radius is the nominal corner radius.
QPainterPath vekOutlinePath(const QRectF &rect, VekOutline::Shape shape, double radius);

// A filled, bordered outline of the kit: plain colour or a gradient of any number of stops.
class VekSurface : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius MEMBER m_radius NOTIFY changed)
    Q_PROPERTY(VekOutline::Shape shape MEMBER m_shape NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY changed)
    Q_PROPERTY(QList<QColor> gradient MEMBER m_gradient NOTIFY changed)
    Q_PROPERTY(bool diagonal MEMBER m_diagonal NOTIFY changed)
    Q_PROPERTY(QColor borderColor MEMBER m_borderColor NOTIFY changed)
    Q_PROPERTY(double borderWidth MEMBER m_borderWidth NOTIFY changed)

public:
    explicit VekSurface(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void changed();

private:
    double m_radius = 16;
    VekOutline::Shape m_shape = VekOutline::Squircle;
    QColor m_color = Qt::transparent;
    QList<QColor> m_gradient;
    bool m_diagonal = false;
    QColor m_borderColor = Qt::transparent;
    double m_borderWidth = 0;
};

// The soft shadows of an outline, drawn around the item it fills (it grows by overflow on every side).
class VekSurfaceShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius MEMBER m_radius NOTIFY changed)
    Q_PROPERTY(VekOutline::Shape shape MEMBER m_shape NOTIFY changed)
    Q_PROPERTY(QList<VekShadow> shadows READ shadows WRITE setShadows NOTIFY changed)
    Q_PROPERTY(double overflow READ overflow NOTIFY changed)

public:
    explicit VekSurfaceShadow(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
    const QList<VekShadow> &shadows() const { return m_shadows; }
    void setShadows(const QList<VekShadow> &shadows);
    double overflow() const;

Q_SIGNALS:
    void changed();

private:
    // What a shadow's blurred coverage depends on; a new colour alone only re-tints it.
    struct MaskKey {
        QSize size;
        QRectF outline;
        VekOutline::Shape shape = VekOutline::Squircle;
        double radius = 0;
        double blur = -1;
        friend bool operator==(const MaskKey &, const MaskKey &) = default;
    };
    struct CachedMask {
        MaskKey key;
        QImage mask;
    };
    static QImage blurredOutline(const MaskKey &key);

    double m_radius = 16;
    VekOutline::Shape m_shape = VekOutline::Squircle;
    QList<VekShadow> m_shadows;
    QList<CachedMask> m_masks;
};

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
    QList<QColor> m_colors;
};
