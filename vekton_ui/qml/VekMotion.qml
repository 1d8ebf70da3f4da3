pragma Singleton
import QtQml
import VektonUi.Native

// Every animation of the kit takes its duration from here.
QtObject {
    // Zero while the platform asks to disable animations; reading the switch makes bindings follow it.
    function duration(ms) {
        return VekMotionSwitch.animationsDisabled ? 0 : ms
    }
}
