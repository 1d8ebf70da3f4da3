/*
 * Keeps two process-wide settings in function-local statics: the switch that turns durations to
 * zero and the sink for haptic requests.
 */
#include "vekton_ui/core/motion/motion.h"

VekMotion *VekMotion::instance() {
    static VekMotion motion;
    return &motion;
}

int VekMotion::duration(int milliseconds) {
    return instance()->m_disabled ? 0 : milliseconds;
}

void VekMotion::setAnimationsDisabled(bool disabled) {
    VekMotion *motion = instance();
    // Signals only real changes.
    if (motion->m_disabled == disabled)
        return;
    motion->m_disabled = disabled;
    Q_EMIT motion->animationsDisabledChanged();
}

namespace {

VekHaptics::Sink &sink() {
    static VekHaptics::Sink current;
    return current;
}

} // namespace

void VekHaptics::setSink(Sink newSink) {
    sink() = std::move(newSink);
}

void VekHaptics::play(VekHapticKind kind) {
    // Calling an empty std::function would throw.
    if (sink())
        sink()(kind);
}
