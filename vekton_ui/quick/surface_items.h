#pragma once

#include "vekton_ui/core/tokens/tokens.h"

#include <QImage>
#include <QPainterPath>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <functional>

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

// An item drawn from one small picture whose corners keep their size while the picture's middle row and
// column stretch (a nine-patch). A card as tall as a list of hundreds of rows then costs no more memory, and
// takes no longer to draw, than a short one; the picture is made again only when what it shows changes.
class VekPatchedItem : public QQuickItem {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit VekPatchedItem(QQuickItem *parent = nullptr);

protected:
    struct Picture {
        QImage image; // at the window's device pixel ratio
        // Image pixels kept at both ends of each axis; the pixel between them stretches. 0: the image fills
        // the item along that axis.
        int marginX = 0;
        int marginY = 0;
    };
    // The picture of the item at its current size, painted by `paint` on a canvas whose side along each
    // axis is the item's own, or 2 × `margin` + 1 when the item is larger than that and `stretches`.
    Picture picture(double margin, bool stretches,
                    const std::function<void(QPainter &, QSizeF)> &paint) const;
    virtual Picture makePicture() const = 0;

    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    Picture m_shown;
};

// A filled, bordered outline of the kit: plain colour or a gradient of any number of stops.
class VekSurface : public VekPatchedItem {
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

Q_SIGNALS:
    void changed();

protected:
    Picture makePicture() const override;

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
class VekSurfaceShadow : public VekPatchedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double radius MEMBER m_radius NOTIFY changed)
    Q_PROPERTY(VekOutline::Shape shape MEMBER m_shape NOTIFY changed)
    Q_PROPERTY(QList<VekShadow> shadows READ shadows WRITE setShadows NOTIFY changed)
    Q_PROPERTY(double overflow READ overflow NOTIFY changed)

public:
    explicit VekSurfaceShadow(QQuickItem *parent = nullptr);
    const QList<VekShadow> &shadows() const { return m_shadows; }
    void setShadows(const QList<VekShadow> &shadows);
    double overflow() const;

Q_SIGNALS:
    void changed();

protected:
    Picture makePicture() const override;

private:
    double m_radius = 16;
    VekOutline::Shape m_shape = VekOutline::Squircle;
    QList<VekShadow> m_shadows;
};
