/*
 * Merges the controller's settings with the platform flags copied at construction and writes the
 * result to the kit's shared motion and theme state, once at the start and again on each
 * controller change.
 */
#include "zelvan/appearance_view/media_query.h"

#include "vekton_ui/core/motion/motion.h"
#include "vekton_ui/quick/theme_controller.h"
#include "zelvan/appearance/appearance_controller.h"

ZelvanMediaQuery::ZelvanMediaQuery(ZelvanAppearanceController &controller,
                                   ZelvanPlatformAccessibility platform, QObject *parent)
    : QObject(parent)
    , m_controller(&controller)
    , m_platform(platform) {
    connect(&controller, &ZelvanAppearanceController::changed, this, &ZelvanMediaQuery::apply);
    apply();
}

void ZelvanMediaQuery::apply() {
    if (!m_controller)
        return;
    // Either side can turn a setting on, and neither can turn off what the other asks for.
    VekMotion::setAnimationsDisabled(m_controller->reduceMotion() || m_platform.animationsDisabled);
    VekThemeController::instance()->setTextOptions(m_controller->fontScale(),
                                                   m_controller->boldText() || m_platform.boldText);
}
