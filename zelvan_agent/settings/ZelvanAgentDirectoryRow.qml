import QtQuick
import VektonUi

// One allowed folder: its path and a button that removes it.
VekListItem {
    id: root

    required property string path
    property var remove: null
    property bool dividerAbove: false

    VekListTile {
        title: root.path
        leading: VekIconBadge {
            icon: "\u25A4"
            size: 34
        }
        trailing: VekButton {
            objectName: "agentRemoveDirectoryButton"
            Accessible.description: root.path
            label: "移除"
            variant: VekButtonVariant.Plain
            press: root.remove
        }
    }
    // The group draws no dividers between rows that a list makes, so each row draws the one above it.
    VekDivider {
        x: 72
        width: parent.width - 88
        visible: root.dividerAbove
    }
}
