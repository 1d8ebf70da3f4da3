import QtQuick
import VektonUi.Native

// A card of grouped rows with inset dividers between them; spacers and dividers stand alone.
Item {
    id: root

    default property alias rows: column.data
    readonly property bool vekCardScope: true
    readonly property var dividers: VekRules.groupDividers(column.children)

    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight

    Item {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12

        VekSurfaceShadow {
            anchors.fill: parent
            anchors.margins: -overflow
            shadows: VekContext.tokens.shadowSmall
            visible: column.children.length > 0
        }
        VekSurface {
            anchors.fill: parent
            radius: 16
            color: Vek.scheme.surface
            borderColor: VekContext.tokens.hairline
            borderWidth: 0.5
        }
        Column {
            id: column
            width: parent.width
        }
        Repeater {
            model: root.dividers.length
            delegate: Rectangle {
                required property int index
                readonly property real inset: root.dividers[index]
                visible: inset >= 0
                x: inset
                y: column.children[index] ? column.children[index].y : 0
                // A group that is being destroyed may take the dividers' parent first.
                width: parent ? parent.width - inset - 16 : 0
                height: 0.5
                color: Vek.theme.divider
            }
        }
    }
}
