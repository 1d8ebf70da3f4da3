import QtQuick
import VektonUi.Native

// An indeterminate circular indicator: a faint ring with a turning quarter arc.
Item {
    id: root

    property real size: 20
    property real strokeWidth: 2.2
    property color color: Vek.scheme.primary
    property bool running: true
    // It turns only while a person can see it: not in a hidden item, nor in a window hidden or minimized.
    readonly property bool seen: visible && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: root.strokeWidth
        border.color: VekRules.withAlpha(root.color, 0.25)
    }
    Item {
        x: root.size / 2
        width: root.size / 2
        height: root.size / 2
        clip: true
        Rectangle {
            x: -root.size / 2
            width: root.size
            height: root.size
            radius: width / 2
            color: "transparent"
            border.width: root.strokeWidth
            border.color: root.color
        }
    }
    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: root.running && root.seen && VekMotion.duration(900) > 0
    }
}
