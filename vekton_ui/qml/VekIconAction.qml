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

    // Tab reaches it while it can act; Enter, Return and Space activate it as a tap does.
    activeFocusOnTab: typeof press === "function"
    Keys.onPressed: function(event) {
        if (typeof root.press === "function" && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            event.accepted = true
            VekHaptics.tap()
            root.press()
        }
    }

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
        visible: (hover.hovered || root.activeFocus) && text.length > 0
    }
    // Last, so that the controls' own children keep their order.
    VekFocusRing {
        visible: root.activeFocus
        radius: 22
    }
}
