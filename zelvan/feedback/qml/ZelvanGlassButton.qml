import QtQuick
import VektonUi

// An icon on a small glass tile, with press feedback and a tooltip; without a press function it does
// nothing.
Item {
    id: button

    property string icon
    property string tooltip
    property var press: null

    width: 40
    height: 40
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Keys.onReturnPressed: if (typeof press === "function") press()
    Keys.onSpacePressed: if (typeof press === "function") press()

    VekPressable {
        anchors.fill: parent
        tap: button.press
        haptic: true
        VekGlass {
            anchors.fill: parent
            radius: 8
            padding: 8
            VekIcon {
                anchors.centerIn: parent
                icon: button.icon
                size: 24
                color: VekContext.tokens.textSecondary
            }
        }
    }
    HoverHandler {
        id: hover
    }
    VekToolTip {
        text: button.tooltip
        visible: hover.hovered && text.length > 0
    }
}
