import QtQuick
import VektonUi.Native

// A 3-high stadium bar; without a value it runs indeterminately.
Item {
    id: root

    property var value: undefined
    readonly property bool indeterminate: value === undefined || value === null
    // It runs only while a person can see it: not in a hidden item, nor in a window hidden or minimized.
    readonly property bool seen: visible && Window.visibility !== Window.Hidden && Window.visibility !== Window.Minimized

    width: parent ? parent.width : 200
    height: 3
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: VekContext.tokens.textTertiary
    }
    Rectangle {
        id: bar
        height: parent.height
        radius: height / 2
        color: Vek.scheme.primary
        width: root.indeterminate ? root.width * 0.35 : root.width * Math.max(0, Math.min(1, root.value))
        NumberAnimation on x {
            running: root.indeterminate && root.seen && VekMotion.duration(1200) > 0
            from: -bar.width
            to: root.width
            duration: VekMotion.duration(1200)
            loops: Animation.Infinite
        }
    }
}
