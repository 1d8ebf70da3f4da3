/*
 * Stands between the appearance page and the controller, which may be null. Getters read through
 * to the controller or give defaults, and nothing is cached; setters start a write and return
 * without its outcome. The controller's changed signal is relayed as this object's own, which
 * tells the page to read again.
 */
#include "zelvan/appearance_page/appearance_model.h"

#include <QLoggingCategory>
#include <exception>

Q_LOGGING_CATEGORY(lcAppearancePage, "zelvan.appearance.page", QtInfoMsg)

namespace {

// The task is taken by value so that this coroutine owns it while waiting. Failures end here in
// the log, because no caller awaits the result.
QCoro::Task<> reportFailure(QCoro::Task<> write) {
    try {
        co_await std::move(write);
    } catch (const std::exception &error) {
        qCWarning(lcAppearancePage) << "storing the appearance failed:" << error.what();
    } catch (...) {
        qCWarning(lcAppearancePage) << "storing the appearance failed";
    }
}

// The page does not wait: the new value is on screen before its write ends.
void start(QCoro::Task<> write) {
    // Dropping the task does not cancel it: a QCoro coroutine that has started runs on without its
    // task object.
    [[maybe_unused]] const QCoro::Task<> running = reportFailure(std::move(write));
}

} // namespace

ZelvanAppearanceModel::ZelvanAppearanceModel(QObject *parent)
    : QObject(parent) {}

void ZelvanAppearanceModel::setController(ZelvanAppearanceController *controller) {
    if (m_controller == controller)
        return;
    // Otherwise the previous controller would go on announcing changes to values that are no
    // longer read.
    disconnect(m_link);
    m_controller = controller;
    if (controller)
        m_link =
            connect(controller, &ZelvanAppearanceController::changed, this, &ZelvanAppearanceModel::changed);
    // Emitted for a null controller too, since the getters then switch to their defaults.
    Q_EMIT changed();
}

VekAppearanceValue ZelvanAppearanceModel::appearance() const {
    return m_controller ? VekAppearanceValue(m_controller->appearance()) : VekAppearanceValue();
}

int ZelvanAppearanceModel::themeMode() const {
    return static_cast<int>(m_controller ? m_controller->themeMode() : ZelvanThemeMode::system);
}

int ZelvanAppearanceModel::fontStep() const {
    // The same default as the controller's, at which its fontScale() is 0.875 + 0.125 × 1 = 1.
    return m_controller ? m_controller->fontStep() : 1;
}

bool ZelvanAppearanceModel::boldText() const {
    return m_controller && m_controller->boldText();
}

bool ZelvanAppearanceModel::reduceMotion() const {
    return m_controller && m_controller->reduceMotion();
}

void ZelvanAppearanceModel::apply(const QVariant &value) {
    // Checked first because value() gives a default-constructed result when the conversion is
    // impossible, and that would replace the user's look.
    if (m_controller && value.canConvert<VekAppearanceValue>())
        start(m_controller->apply(value.value<VekAppearanceValue>().value()));
}

void ZelvanAppearanceModel::setMode(int mode) {
    // Integers outside 0 to 2 are ignored; 3 would become a mode without a name, on which
    // themeModeName() throws.
    if (m_controller && mode >= 0 && mode <= static_cast<int>(ZelvanThemeMode::dark))
        start(m_controller->setMode(static_cast<ZelvanThemeMode>(mode)));
}

void ZelvanAppearanceModel::setFontStep(int step) {
    // Needs no range check, as the controller clamps the step.
    if (m_controller)
        start(m_controller->setFontStep(step));
}

void ZelvanAppearanceModel::setBoldText(bool value) {
    if (m_controller)
        start(m_controller->setBoldText(value));
}

void ZelvanAppearanceModel::setReduceMotion(bool value) {
    if (m_controller)
        start(m_controller->setReduceMotion(value));
}
