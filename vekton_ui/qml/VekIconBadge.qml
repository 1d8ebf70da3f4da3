import QtQuick
import VektonUi.Native

// A tinted squircle tile with an icon; the icon picks its colour pair unless a colour is given.
Item {
    id: root

    property string icon
    property real size: 34
    property color color: "transparent"
    readonly property var colors: VekRules.iconBadge(VekContext.tokens, Vek.scheme.onSurface, icon, color)

    width: size
    height: size

    VekSurface {
        anchors.fill: parent
        radius: 0.3 * root.size
        gradient: [root.colors.fillLight, root.colors.fill]
        diagonal: true
        borderColor: root.colors.border
        borderWidth: 0.6
    }
    VekIcon {
        anchors.centerIn: parent
        icon: root.icon
        size: 0.5 * root.size
        color: root.colors.foreground
    }
}
