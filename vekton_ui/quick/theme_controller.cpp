#include "vekton_ui/quick/theme_controller.h"

#include "vekton_ui/core/motion/motion.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QWindow>
#include <algorithm>

VekThemeController::VekThemeController()
    : m_motion(new QVariantAnimation(this)) {
    m_motion->setObjectName(u"vekThemeMotion"_qs);
    m_motion->setStartValue(0.0);
    m_motion->setEndValue(1.0);
    connect(m_motion, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &t) { show(m_from.lerp(m_target, t.toDouble())); });
    connect(m_motion, &QVariantAnimation::finished, this, [this] { show(m_target); });
    m_target = VekTheme::build(m_appearance, VekBrightness::light);
    m_shown = m_target;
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

void VekThemeController::setText(double scale, bool bold) {
    if (m_textScale == scale && m_boldText == bold)
        return;
    m_textScale = scale;
    m_boldText = bold;
    const bool moving = m_motion->state() == QAbstractAnimation::Running;
    show(moving ? m_from.lerp(m_target, m_motion->currentValue().toDouble()) : m_target);
}

void VekThemeController::rebuild() {
    m_motion->stop();
    // A change during a change starts from what is on screen, so the colours never jump.
    m_from = m_shown;
    m_target = VekTheme::build(m_appearance, m_dark ? VekBrightness::dark : VekBrightness::light);
    // Until a window shows the theme there is nothing to move from: the first theme an application sets
    // before its window appears is there at once.
    const QList<QWindow *> windows = QGuiApplication::topLevelWindows();
    const bool shown =
        std::ranges::any_of(windows, [](const QWindow *window) { return window->isExposed(); });
    const int duration = shown ? VekMotion::duration(200) : 0;
    if (duration == 0) {
        show(m_target);
        return;
    }
    m_motion->setDuration(duration);
    m_motion->start();
}

void VekThemeController::show(const VekTheme &theme) {
    // The text roles always come from the target (a theme in motion takes the other's), so scaling the
    // theme handed in never scales twice.
    m_shown = theme.withText(m_textScale, m_boldText);
    Q_EMIT themeChanged();
}
