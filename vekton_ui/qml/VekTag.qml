import QtQuick
import VektonUi.Native

// A small label chip: tinted with its colour (the primary colour unless given), or filled when solid.
Item {
    id: root

    property string label
    property color color: Vek.scheme.primary
    property string icon
    property bool solid: false
    readonly property color content: solid ? "white" : color

    implicitWidth: row.implicitWidth + (icon.length > 0 ? 12 : 16)
    implicitHeight: row.implicitHeight + 4

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.solid ? root.color : VekRules.withAlpha(root.color, VekContext.tokens.isDark ? 0.22 : 0.12)
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        VekIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.icon.length > 0
            icon: root.icon
            size: 12
            color: root.content
        }
        VekText {
            text: root.label
            role: Vek.theme.labelSmall
            color: root.content
        }
    }
}
