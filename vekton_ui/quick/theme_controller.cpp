#include "vekton_ui/quick/theme_controller.h"

#include <QQmlEngine>

VekThemeController::VekThemeController() {
    rebuild();
}

VekThemeController *VekThemeController::instance() {
    static VekThemeController *controller = new VekThemeController;
    return controller;
}

VekThemeController *VekThemeController::create(QQmlEngine *, QJSEngine *) {
    VekThemeController *controller = instance();
    QQmlEngine::setObjectOwnership(controller, QQmlEngine::CppOwnership);
    return controller;
}

void VekThemeController::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    rebuild();
}

void VekThemeController::setAppearance(const VekAppearance &appearance) {
    if (m_appearance == appearance)
        return;
    m_appearance = appearance;
    rebuild();
}

void VekThemeController::rebuild() {
    m_theme = VekTheme::build(m_appearance, m_dark ? VekBrightness::dark : VekBrightness::light);
    Q_EMIT themeChanged();
}
