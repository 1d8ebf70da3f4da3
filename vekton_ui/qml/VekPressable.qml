import QtQuick
import VektonUi.Native

// Press feedback around content: a slight shrink and dim while pressed. A tap calls the tap function
// (after the tap haptic when asked); without one, and not listen-only, there is no feedback and no hit
// area. Listen-only mode only watches the pointer and lets the content take the tap.
Item {
    id: root

    default property alias content: holder.data
    property var tap: null
    property bool listenOnly: false
    property real pressedScale: 0.976
    property bool haptic: false
    readonly property bool active: listenOnly || typeof tap === "function"
    readonly property bool pressed: active && (listenOnly ? watcher.pressed : tapper.pressed)

    Item {
        id: holder
        anchors.fill: parent
        transformOrigin: Item.Center
        scale: root.pressed && VekMotion.duration(95) > 0 ? root.pressedScale : 1
        opacity: root.pressed ? 0.88 : 1

        Behavior on scale {
            NumberAnimation {
                duration: root.pressed ? VekMotion.duration(95) : VekMotion.duration(220)
                easing.type: root.pressed ? Easing.OutCubic : Easing.OutBack
            }
        }
        Behavior on opacity {
            NumberAnimation { duration: VekMotion.duration(95) }
        }
    }

    TapHandler {
        id: tapper
        enabled: root.active && !root.listenOnly
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: {
            if (root.haptic)
                VekHaptics.tap()
            root.tap()
        }
    }

    PointHandler {
        id: watcher
        enabled: root.active && root.listenOnly
        acceptedButtons: Qt.AllButtons
        readonly property bool pressed: active
    }
}
