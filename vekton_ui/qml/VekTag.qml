import QtQuick
import VektonUi.Native

Rectangle {
    id: root

    property string label
    property color tint: Vek.scheme.primary
    property string icon
    property bool solid: false
    readonly property color content: solid ? "white" : tint

    implicitWidth: row.implicitWidth + (icon.length > 0 ? 12 : 16)
    implicitHeight: row.implicitHeight + 4
    radius: 8
    color: solid ? tint : VekRules.withAlpha(tint, VekContext.tokens.isDark ? 0.22 : 0.12)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2
        VekIcon {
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
