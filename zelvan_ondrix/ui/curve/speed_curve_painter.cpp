/*
 * Draws rates as a filled line above a baseline and derives the fill colour from the canvas. The
 * curve is scaled to its own highest rate, so its height shows proportions and not absolute speed.
 * The baseline is drawn first and remains alone when no usable rate is left.
 */
#include "zelvan_ondrix/ui/curve/speed_curve_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace ondrix::ui {

namespace {

// Turns an sRGB channel from 0 to 1 into linear light, which the luminance weights require.
double channel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

} // namespace

QColor speedCurveFill(const QColor &line, const QColor &canvas) {
    const double luminance = 0.2126 * channel(canvas.redF()) + 0.7152 * channel(canvas.greenF()) +
                             0.0722 * channel(canvas.blueF());
    QColor fill = line;
    fill.setAlphaF(luminance >= 0.1 ? 0.12f : 0.2f);
    return fill;
}

void paintSpeedCurve(QPainter &painter, QSizeF size, const QList<double> &values,
                     const SpeedCurveColors &colors) {
    const double w = size.width();
    const double h = size.height();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors.baseline, 1));
    painter.drawLine(QPointF(0, h - 1), QPointF(w, h - 1));
    if (w <= 0 || h <= 0)
        return;
    QList<double> kept;
    for (double value : values) {
        if (std::isfinite(value) && value >= 0)
            kept << value;
    }
    if (kept.isEmpty())
        return;
    const double max = *std::max_element(kept.cbegin(), kept.cend());
    // Doubling a single rate gives the line two ends and keeps points - 1 from being zero below.
    if (kept.size() == 1)
        kept << kept.first();
    const qsizetype points = kept.size();
    QPolygonF line;
    for (qsizetype i = 0; i < points; ++i) {
        const double x = double(i) * w / double(points - 1);
        const double top = (h - 1) - 0.1 * h;
        // At a height of 36, a zero rate lies at 31.4 and the highest at 31.4 - 28.08 = 3.32. When
        // all rates are zero, the division is skipped.
        line << QPointF(x, max > 0 ? top - (kept.at(i) / max) * 0.78 * h : top);
    }
    QPainterPath area;
    area.addPolygon(line);
    area.lineTo(line.last().x(), h - 1);
    area.lineTo(line.first().x(), h - 1);
    area.closeSubpath();
    painter.fillPath(area, colors.fill);
    painter.setPen(QPen(colors.line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.line);
    painter.drawEllipse(line.last(), 2.5, 2.5);
}

} // namespace ondrix::ui
