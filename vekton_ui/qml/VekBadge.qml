import QtQuick
import VektonUi.Native

// A count badge on its content: nothing below 1 (a dot when asked), the number up to 99, then "99+".
Item {
    id: root

    default property alias content: holder.data
    property var count: undefined
    property bool dot: false
    readonly property var label: VekRules.badge(count, dot)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    Rectangle {
        objectName: "vekBadge"
        visible: root.label.kind !== "none"
        readonly property bool isDot: root.label.kind === "dot"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.rightMargin: isDot ? 0 : -width / 3
        anchors.topMargin: isDot ? 0 : -height / 3
        width: isDot ? 8 : Math.max(16, number.implicitWidth + 8)
        height: isDot ? 8 : 16
        radius: height / 2
        color: VekContext.tokens.dangerOnWhite
        Text {
            id: number
            anchors.centerIn: parent
            visible: !parent.isDot
            text: root.label.text
            color: "white"
            font.pixelSize: 11
            font.weight: 600
        }
    }
}
