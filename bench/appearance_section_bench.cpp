// Times what one appearance change costs the open appearance section: the token sets it resolves for its
// swatches and mode cards, and re-evaluating and redrawing the whole section 560 x 1900 (software rendering,
// offscreen) with the new theme in place.

#include "bench/bench_timing.h"
#include "vekton_ui/core/appearance/color_picker.h"
#include "vekton_ui/core/appearance/palette.h"
#include "vekton_ui/core/motion/motion.h"
#include "vekton_ui/quick/theme_controller.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <memory>

// Names the plugin in code so a static link keeps it and registers its types; without that,
// `import VektonUi` in the page below could not find them.
Q_IMPORT_QML_PLUGIN(VektonUiPlugin)
Q_IMPORT_QML_PLUGIN(VektonUi_NativePlugin)

namespace {

const char *page = R"(
import QtQuick
import QtQuick.Window
import VektonUi
Window {
    id: win
    width: 560; height: 1900; visible: true
    property var appearance: VekAppearanceRules.defaultAppearance()
    function useSeed(seed) { appearance = appearance.withSeed(seed) }
    VekPage {
        anchors.fill: parent
        title: "Appearance"
        VekAppearanceSection { appearance: win.appearance; changeAppearance: function(v) {} }
    }
})";

} // namespace

int main(int argc, char **argv) {
    // The platform and the scene graph backend are read while Qt starts up, so both variables have
    // to be set before the application object exists, and the style before any QML loads a
    // control.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QGuiApplication app(argc, argv);

    const VekAppearance appearance = VekAppearance::defaults().copyWith({.ambiance = VekAmbiance::vivid});
    // The figure is for one whole round of the lambda, not for one token set: millisecondsPer
    // divides by its 20 rounds only.
    std::printf("%-48s %8.3f ms\n", "token sets of the swatches and cards (16)",
                millisecondsPer(20, [&](int) {
                    for (const VekPalette &entry : VekPalette::all())
                        (void)VekSwatchRules::seedAccent(appearance, entry.color, VekBrightness::light);
                    for (int i = 0; i < 3; ++i) {
                        (void)VekTokens::resolve(VekBrightness::light, appearance);
                        (void)VekTokens::resolve(VekBrightness::dark, appearance);
                    }
                    (void)VekSwatchRules::bubbleAccent(appearance, VekBrightness::light);
                }));
    // The hue is i, from 0 to 199, so each round works out a colour that no earlier round has
    // asked for.
    std::printf("%-48s %8.3f ms\n", "one picker slider move (colour, tracks, preview)",
                millisecondsPer(200, [](int i) {
                    const VekPickerValues values{.hue = double(i % 360), .saturation = 60, .tone = 50};
                    (void)values.saturationTrack();
                    (void)values.toneTrack();
                    (void)VekSwatchRules::previewTokens(values.color(), VekBrightness::light);
                }));

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(page, QUrl(QStringLiteral("qrc:/bench.qml")));
    // A failed load and a root that is not a window both end up as null here. The window is
    // declared after the engine and the component, so it is destroyed before them.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    while (!window->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Draws one untimed frame, so building the scene graph does not fall on the first timed round.
    window->grabWindow();

    // The whole change at once, as with reduced motion; a moving theme spreads it over twelve frames.
    VekMotion::setAnimationsDisabled(true);
    VekThemeController *theme = VekThemeController::instance();
    std::printf("%-48s %8.3f ms\n", "a new seed, section rebuilt and drawn", millisecondsPer(20, [&](int i) {
                    // The 20 rounds walk the first eight palette entries two and a half times.
                    // Neighbouring rounds never use the same entry, so each one is a real change.
                    const VekAppearance next =
                        VekAppearance::defaults().copyWith({.seed = VekPalette::all().at(i % 8).color});
                    // The page holds an appearance of its own beside the controller's, so both are
                    // changed. The QML function has an untyped parameter, which takes a QVariant.
                    // The call runs at once on this thread and grabWindow draws before it returns,
                    // which keeps the whole cost inside the timed round.
                    QMetaObject::invokeMethod(window.get(), "useSeed", Q_ARG(QVariant, next.seed()));
                    theme->setAppearance(next);
                    window->grabWindow();
                }));
    std::printf("%-48s %8.3f ms\n", "a font step, section laid out and drawn",
                millisecondsPer(16, [&](int i) {
                    // Goes from 0.875 up to 1.75 in steps of 0.125 and starts over at round 8, so
                    // the 16 rounds cover each size twice.
                    theme->setText(0.875 + 0.125 * (i % 8), false);
                    window->grabWindow();
                }));
    return 0;
}
