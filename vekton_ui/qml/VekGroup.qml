import QtQuick
import VektonUi.Native

// A card of grouped rows with inset dividers between them; spacers and dividers stand alone, and a hidden
// row takes no divider.
Item {
    id: root

    default property alias rows: column.data
    readonly property bool vekCardScope: true
    // Worked out again after each layout as well: a Repeater restacks the rows it makes without telling
    // the column's children list.
    readonly property var dividers: layouts.count >= 0 ? VekRules.groupDividers(column.visibleChildren) : []

    QtObject {
        id: layouts
        property int count: 0
    }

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
            visible: column.visibleChildren.length > 0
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
            onPositioningComplete: layouts.count++
        }
        Repeater {
            model: root.dividers.length
            delegate: Rectangle {
                required property int index
                objectName: "vekGroupDivider"
                readonly property real inset: root.dividers[index]
                // Looked up again with the dividers, after each layout: the row at an index can change.
                readonly property Item row: index < root.dividers.length ? column.visibleChildren[index] : null
                visible: inset >= 0
                x: inset
                y: row ? row.y : 0
                // A group that is being destroyed may take the dividers' parent first.
                width: parent ? parent.width - inset - 16 : 0
                height: 0.5
                color: Vek.theme.divider
            }
        }
    }
}
