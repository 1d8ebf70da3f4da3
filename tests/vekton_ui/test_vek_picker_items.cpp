#include "vekton_ui/core/appearance/color_picker.h"
#include "vekton_ui/core/appearance/geometry.h"
#include "vekton_ui/core/appearance/palette.h"
#include "vekton_ui/quick/picker_items.h"

#include <QGuiApplication>
#include <QPainter>
#include <QTest>

namespace {

// What the item paints at its size, on a transparent image.
QImage render(QQuickPaintedItem &item, QSize size) {
    item.setSize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    item.paint(&painter);
    return image;
}

bool near(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

QString describe(QRgb a, QRgb b) {
    return u"%1 vs %2"_qs.arg(QColor(a).name(), QColor(b).name());
}

} // namespace

class TestVekPickerItems : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The wheel shows under every point the colour the sweep geometry gives there: red at 3 o'clock,
    // yellow towards 6, green-blue at 9 and blue-violet at 12, turning clockwise on the screen.
    void hueWheelPaintsTheSweepClockwise() {
        VekHueWheel wheel;
        const QImage image = render(wheel, QSize(100, 100));
        const QPointF centre(50, 50);
        for (const QPoint point : {QPoint(90, 52), QPoint(80, 80), QPoint(50, 90), QPoint(12, 55),
                                   QPoint(20, 20), QPoint(50, 10), QPoint(85, 25)}) {
            const QRgb painted = image.pixel(point);
            const QRgb expected =
                VekSweepGeometry::colorAt(vekHueWheelColors(), centre, QPointF(point) + QPointF(0.5, 0.5))
                    .rgb();
            QVERIFY2(near(painted, expected), qPrintable(describe(painted, expected)));
        }
        const QColor bottom = image.pixelColor(50, 90);
        const QColor top = image.pixelColor(50, 10);
        QVERIFY(bottom.green() > 200 && bottom.blue() < 100); // yellow below
        QVERIFY(top.blue() > 200 && top.green() < 120);       // blue-violet above
        // Outside the disc nothing is painted.
        QCOMPARE(qAlpha(image.pixel(1, 1)), 0);
        QCOMPARE(qAlpha(image.pixel(98, 98)), 0);
    }

    // The tone strip's colour at the position of a value is the colour that value picks, and a press at
    // that position reports that value.
    void toneStripShowsThePickedColourUnderEachPosition() {
        const VekPickerValues values{.hue = 200, .saturation = 60, .tone = 15};
        VekSlider slider;
        slider.setProperty("from", 15.0);
        slider.setProperty("to", 85.0);
        slider.setProperty("value", 15.0);
        slider.setProperty("colors", QVariant::fromValue(values.toneTrack()));
        slider.setProperty("thumbColor", QColor(Qt::black));
        const QImage image = render(slider, QSize(300, 48));
        const VekStripGeometry strip(QSizeF(300, 48), 15, 85);
        for (double tone : {40.0, 50.0, 62.5, 75.0, 84.0}) {
            const int x = static_cast<int>(strip.xFor(tone));
            const QRgb painted = image.pixel(x, 24);
            const QRgb picked =
                VekPickerValues{.hue = 200, .saturation = 60, .tone = strip.valueAt(x + 0.5)}.color().rgb();
            QVERIFY2(near(painted, picked),
                     qPrintable(describe(painted, picked) + u" at tone "_qs + QString::number(tone)));
        }
        // The thumb sits over the value.
        QVERIFY(near(image.pixel(static_cast<int>(strip.xFor(15)), 24), qRgb(0, 0, 0), 8));
        // The box outside the track stays clear.
        QCOMPARE(qAlpha(image.pixel(150, 2)), 0);
    }

    void stepsTrackDrawsEightTicksAndTheKnobOnTheStep() {
        VekFontStepsTrack track;
        track.setProperty("step", 5);
        track.setProperty("tickColor", QColor(Qt::red));
        track.setProperty("knobColor", QColor(Qt::white));
        const QImage image = render(track, QSize(300, 40));
        const VekStepsGeometry steps(300);
        for (int i = 0; i < 8; ++i) {
            const QColor tick = image.pixelColor(static_cast<int>(steps.x(i)), 14);
            if (i == 5)
                QVERIFY(tick.red() > 200 && tick.green() > 200); // inside the white knob
            else
                QVERIFY2(tick.red() > 120 && tick.alpha() > 120 && tick.green() < 60,
                         qPrintable(QString::number(i)));
        }
        QCOMPARE(qAlpha(image.pixel(150, 2)), 0);
    }
};

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    TestVekPickerItems test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_vek_picker_items.moc"
