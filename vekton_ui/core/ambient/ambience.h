#pragma once

#include <QList>
#include <QPointF>
#include <QSizeF>

// One star of the ambient field, computed from its index alone.
struct VekStar {
    QPointF center;
    double radius = 0;
    double opacity = 0;
    bool sparkle = false;
};

// The procedural shapes of the ambient background and the bars' sheen: the same size and strength
// always give the same picture.
class VekAmbience {
public:
    struct Blob {
        QPointF center;
        double radius; // before the vertical flattening to 62 %
    };

    // Up to three blobs for the given number of blob colours.
    static QList<Blob> blobs(const QSizeF &size, qsizetype colorCount);
    static int bandCount(double strength) { return strength >= 0.65 ? 2 : 1; }
    // 60 stars at full strength on a page, 6 on a bar.
    static int starCount(double strength, int perFullStrength);
    static VekStar star(int index, const QSizeF &size);
    static QList<VekStar> stars(const QSizeF &size, double strength, int perFullStrength);
};
