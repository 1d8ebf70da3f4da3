import QtQuick
import VektonUi.Native

// A list tile that brings its own card, unless a group or a card already frames it.
Item {
    id: root

    default property alias tile: holder.data
    readonly property real dividerInset: 72
    readonly property bool bare: parent !== null && VekRules.insideCard(root)

    width: parent ? parent.width : implicitWidth
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height + (bare ? 0 : 8)

    VekSurface {
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        visible: !root.bare
        radius: 16
        color: Vek.scheme.surface
        borderColor: VekContext.tokens.hairline
        borderWidth: 0.5
    }
    Item {
        id: holder
        y: root.bare ? 0 : 4
        width: parent.width
        height: childrenRect.height
    }
}
