#pragma once

#include <QColor>
#include <QList>
#include <QSizeF>

class QPainter;

namespace ondrix::ui {

struct SpeedCurveColors {
    QColor line;
    QColor fill;
    QColor baseline;
};

// The fill of the curve: the line colour at 0.12 on a light canvas (relative luminance 0.1 or more), at 0.2
// on a dark one.
QColor speedCurveFill(const QColor &line, const QColor &canvas);

// A filled sparkline of the rates over the box, newest at the right edge, above a 1-pixel baseline. Rates
// that are not finite or negative are left out; a single rate is a flat line across the width.
void paintSpeedCurve(QPainter &painter, QSizeF size, const QList<double> &values,
                     const SpeedCurveColors &colors);

} // namespace ondrix::ui
