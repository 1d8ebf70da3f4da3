/*
 * Copies the controller's theme mode, font scale, bold text and appearance into the kit's shared
 * theme controller. setController(), the controller's change signal and a palette change of the
 * application all lead to apply(), which does nothing while no controller is set.
 */
#include "zelvan/appearance_page/appearance_scope.h"

#include "vekton_ui/quick/theme_controller.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

ZelvanAppearanceScope::ZelvanAppearanceScope(QObject *parent)
    : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

void ZelvanAppearanceScope::setController(ZelvanAppearanceController *controller) {
    if (m_controller == controller)
        return;
    // Without this, changes of the previous controller would keep triggering apply().
    disconnect(m_link);
    m_controller = controller;
    if (controller)
        m_link =
            connect(controller, &ZelvanAppearanceController::changed, this, &ZelvanAppearanceScope::apply);
    apply();
    Q_EMIT controllerChanged();
}

bool ZelvanAppearanceScope::systemIsDark() {
    // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool ZelvanAppearanceScope::eventFilter(QObject *watched, QEvent *event) {
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        apply();
    // False lets the event travel on to its receiver.
    return false;
}

void ZelvanAppearanceScope::apply() {
    if (!m_controller)
        return;
    VekThemeController *theme = VekThemeController::instance();
    const ZelvanThemeMode mode = m_controller->themeMode();
    theme->setText(m_controller->fontScale(), m_controller->boldText());
    theme->setDark(mode == ZelvanThemeMode::dark || (mode == ZelvanThemeMode::system && systemIsDark()));
    theme->setAppearance(m_controller->appearance());
}
