// Times one step of a theme change: interpolating the theme, and re-evaluating and redrawing a settings
// page of the kit's components 900 x 1000 for it (software rendering, offscreen). A change runs about
// twelve such steps in its 200 ms.

#include "bench/bench_timing.h"
#include "vekton_ui/core/theme/theme.h"
#include "vekton_ui/quick/theme_controller.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QVariantAnimation>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <memory>

// The kit's QML modules are linked in as static plugins. Without these references the linker may
// drop them, and the page's import of VektonUi would fail.
Q_IMPORT_QML_PLUGIN(VektonUiPlugin)
Q_IMPORT_QML_PLUGIN(VektonUi_NativePlugin)

namespace {

// Six groups of three rows and eight buttons, besides the header and the scaffold, so one theme
// step has 18 rows to bring up to date.
const char *page = R"(
import QtQuick
import QtQuick.Window
import VektonUi
Window {
    width: 900; height: 1000; visible: true
    VekAdaptiveScaffold {
        anchors.fill: parent
        destinations: [{ icon: "A", label: "Transfer" }, { icon: "B", label: "History" }]
        VekPage {
            anchors.fill: parent
            title: "Settings"
            maxWidth: 680
            VekHeroHeader { width: parent.width; icon: "C"; title: "Ready"; subtitle: "Visible to others" }
            Repeater {
                model: 6
                VekGroup {
                    width: parent.width
                    VekNavRow { icon: "D"; title: "Device name"; value: "Ondrix"; tap: function() {} }
                    VekSwitchRow { icon: "E"; title: "Keep in tray"; value: true; change: function(v) {} }
                    VekNavRow { icon: "F"; title: "Save folder"; subtitle: "Downloads" }
                }
            }
            Flow {
                width: parent.width
                Repeater { model: 8; VekButton { label: "Button " + index; press: function() {} } }
            }
        }
    }
})";

} // namespace

int main(int argc, char **argv) {
    // The platform is chosen when the QGuiApplication is constructed, so these variables must be
    // set before it. The style likewise has to be set before any QML that uses the controls is
    // loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);

    const VekAppearance from = VekAppearance::defaults();
    const VekAppearance to = from.copyWith({.ambiance = VekAmbiance::rich});
    // The two ends differ in brightness and in ambiance, so interpolating between them mixes both
    // kinds of change.
    const VekTheme light = VekTheme::build(from, VekBrightness::light);
    const VekTheme dark = VekTheme::build(to, VekBrightness::dark);
    std::printf("%-44s %8.3f ms\n", "build one theme",
                millisecondsPer(50, [&](int) { (void)VekTheme::build(to, VekBrightness::dark); }));
    // The fraction runs from 0.00 to 0.99 and starts again; i = 250 gives 0.50.
    std::printf("%-44s %8.3f ms\n", "interpolate two themes",
                millisecondsPer(2000, [&](int i) { (void)light.lerp(dark, (i % 100) / 100.0); }));
    std::printf("%-44s %8.3f ms\n", "hero text colours (both)", millisecondsPer(200, [&](int) {
                    (void)dark.tokens.copyWith(dark.tokens.heroSubtle(), dark.tokens.heroFaint());
                }));

    // Declared before the component and the window so that it is destroyed after them.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(page, QUrl(QStringLiteral("qrc:/bench.qml")));
    // create() leaves the object to its caller, hence the unique_ptr. The pointer is null when the
    // page fails to load.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    // Shown as the application shows it: exposed, with its first frame drawn.
    while (!window->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Grabbing renders a frame before it returns, so the cost of the first drawing does not fall
    // into the first measured step.
    window->grabWindow();

    // The animation is found by its object name and type, so both must stay in line with the theme
    // controller.
    VekThemeController *controller = VekThemeController::instance();
    auto *motion = controller->findChild<QVariantAnimation *>(QStringLiteral("vekThemeMotion"));
    constexpr int steps = 12;
    // Sets a new target theme, then walks the animation towards it by hand. Paused, it no longer
    // follows the clock, and each step lands on the same point in time however long drawing takes.
    const auto change = [&](const char *name, const VekAppearance &appearance, bool toDark) {
        controller->setAppearance(appearance);
        controller->setDark(toDark);
        motion->pause();
        std::printf("one step of %-32s %8.3f ms\n", name, millisecondsPer(steps, [&](int i) {
                        // With 12 steps the times run from 200 * 1 / 13 = 15 ms to 200 * 12 / 13 =
                        // 184 ms, so neither the start nor the end of the change is measured.
                        motion->setCurrentTime(200 * (i + 1) / (steps + 1));
                        // Draws before it returns, which puts the redraw inside the measured time.
                        window->grabWindow();
                    }));
        // Takes the change to its end, so the next one starts from a finished theme and not from
        // the one at 184 ms.
        motion->setCurrentTime(200);
    };
    const VekAppearance green = to.copyWith({.seed = QColor(0xFF1E8E3E)});
    // The order matters, as each change starts from where the one before it ended: green in light,
    // green in dark, the `to` appearance in dark, then back to the defaults in light.
    change("light: new accent and ambiance", green, false);
    change("light to dark", green, true);
    change("dark: new accent", to, true);
    change("dark to light", from, false);
    return 0;
}
