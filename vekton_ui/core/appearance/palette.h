#pragma once

#include <QColor>
#include <QList>
#include <QString>

// One colour of the kit's palette; the key names its swatch and looks up its display name.
struct VekPalette {
    QString name;
    QColor color;

    // The eight colours in display order; the first is the design system's default seed.
    static const QList<VekPalette> &all();
};

// The colours that stand for no colour in particular: the custom swatch before a custom colour is chosen,
// the bubble row without a bubble colour, and the hue slider's track. The first is repeated at the end.
const QList<QColor> &vekHueWheelColors();

// The colour a gradient of evenly spaced stops shows at t (0..1, clamped); unrounded.
QColor vekGradientAt(const QList<QColor> &stops, double t);
