import QtQuick
import VektonUi
import Zelvan.Feedback

// The pictures waiting to be sent, each with a remove button (its tooltip the picture's name) over its
// top-right corner, and an add tile
// while the form may take more. Nothing reacts while busy.
Flow {
    id: tiles

    property var images: null
    property real tileSize: 64
    property bool busy: false
    property bool showAdd: true
    property var add: null
    property string addLabel

    spacing: 8

    // A picture leaves only while nothing is being sent: an upload in flight stores its id by position.
    function removeAt(row) {
        if (!tiles.busy)
            tiles.images.remove(row)
    }

    Repeater {
        model: tiles.images
        delegate: Item {
            id: tile

            required property int index
            required property var thumbnail
            required property string name

            objectName: "zelvanPendingTile"
            width: tiles.tileSize
            height: tiles.tileSize

            ZelvanPicture {
                anchors.fill: parent
                image: tile.thumbnail
                radius: 8
                fit: ZelvanPicture.Cover
                Accessible.role: Accessible.Graphic
                Accessible.name: tile.name
            }
            Rectangle {
                objectName: "zelvanPendingRemove"
                x: parent.width - width + 4
                y: -4
                width: 20
                height: 20
                radius: 10
                color: Vek.scheme.surface
                border.width: 1.4
                border.color: VekContext.tokens.textSecondary
                activeFocusOnTab: true
                Accessible.role: Accessible.Button
                Accessible.name: tile.name
                Keys.onReturnPressed: tiles.removeAt(tile.index)
                Keys.onSpacePressed: tiles.removeAt(tile.index)
                VekIcon {
                    anchors.centerIn: parent
                    icon: "\u2715"
                    size: 11
                    color: VekContext.tokens.textSecondary
                }
                TapHandler {
                    id: remove
                    enabled: !tiles.busy
                    margin: 6
                    onTapped: tiles.images.remove(tile.index)
                }
                HoverHandler {
                    id: removeHover
                }
                VekToolTip {
                    text: tile.name
                    visible: removeHover.hovered && text.length > 0
                }
            }
        }
    }

    Item {
        objectName: "zelvanPendingAdd"
        visible: tiles.showAdd
        width: tiles.tileSize
        height: tiles.tileSize
        activeFocusOnTab: true
        Accessible.role: Accessible.Button
        Accessible.name: tiles.addLabel
        Keys.onReturnPressed: tiles.add()
        Keys.onSpacePressed: tiles.add()

        VekPressable {
            anchors.fill: parent
            tap: tiles.busy ? null : tiles.add
            haptic: true
            VekGlass {
                anchors.fill: parent
                radius: 8
                VekIcon {
                    anchors.centerIn: parent
                    icon: "+"
                    size: 24
                    color: VekContext.tokens.textSecondary
                }
            }
        }
        HoverHandler {
            id: addHover
        }
        VekToolTip {
            text: tiles.addLabel
            visible: addHover.hovered && text.length > 0
        }
    }
}
