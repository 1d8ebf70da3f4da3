#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

// Where a gradient slider's track lies in its box, and which value a horizontal position stands for: the
// track is inset 12 on both sides, 6 high and centred; the thumb's centre runs along it.
class VekStripGeometry {
public:
    VekStripGeometry(QSizeF box, double from, double to);

    QRectF track() const;
    // Clamped to from..to; positions beyond the track's ends give its end values.
    double valueAt(double x) const;
    double xFor(double value) const;

private:
    QSizeF m_box;
    double m_from;
    double m_to;
};

// A sweep of colours around a centre, as the hue wheel draws it: it starts at 3 o'clock and turns
// clockwise on the screen (y grows downwards), so a quarter of the way round is at 6 o'clock.
class VekSweepGeometry {
public:
    // 0 (inclusive) to 1 (exclusive).
    static double fractionAt(QPointF centre, QPointF point);
    static QColor colorAt(const QList<QColor> &stops, QPointF centre, QPointF point);
};

// The font-size control's eight steps across a track of the given width, 14 in from either end.
class VekStepsGeometry {
public:
    static constexpr int count = 8;
    static constexpr double inset = 14;

    explicit VekStepsGeometry(double width);

    double x(int step) const;
    // The step nearest to x (halves away from zero), clamped to 0..7.
    int nearest(double x) const;

private:
    double m_width;
};
