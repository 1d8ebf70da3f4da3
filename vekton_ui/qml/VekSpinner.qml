import QtQuick
import VektonUi.Native

// An indeterminate circular indicator: a faint ring with a turning quarter arc.
Item {
    id: root

    property real size: 20
    property real strokeWidth: 2.2
    property color color: Vek.scheme.primary
    property bool running: true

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
        running: root.running && VekMotion.duration(900) > 0
    }
}
