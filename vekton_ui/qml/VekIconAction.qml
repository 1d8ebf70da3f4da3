import QtQuick
import VektonUi.Native

// A 44 x 44 icon button; without a press function it is disabled but still shows its tooltip.
Item {
    id: root

    property string icon
    property string tooltip
    property var press: null
    property real iconSize: 24
    property color iconColor: Vek.scheme.onSurface

    width: 44
    height: 44
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    VekPressable {
        anchors.fill: parent
        tap: root.press
        pressedScale: 0.968
        haptic: true
        VekIcon {
            objectName: "vekIconActionIcon"
            anchors.centerIn: parent
            icon: root.icon
            size: root.iconSize
            color: typeof root.press === "function" ? root.iconColor : VekContext.tokens.textTertiary
        }
    }
    HoverHandler {
        id: hover
    }
    VekToolTip {
        text: root.tooltip
        visible: hover.hovered && text.length > 0
    }
}
