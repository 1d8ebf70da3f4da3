import QtQuick
import QtQuick.Layouts
import VektonUi

// One allowed folder: its whole path, wrapped over as many lines as it needs (the end of a path tells
// folders apart), and a button that removes it.
VekListItem {
    id: root

    required property string path
    property var remove: null
    property bool dividerAbove: false

    Item {
        width: parent.width
        implicitHeight: Math.max(56, row.implicitHeight + 20)
        RowLayout {
            id: row
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12
            VekIconBadge {
                Layout.preferredWidth: 44
                icon: "\u25A4"
                size: 34
            }
            VekText {
                objectName: "agentDirectoryPath"
                Layout.fillWidth: true
                text: root.path
                role: Vek.theme.bodyLarge
                lineHeight: 1.15
                wrapMode: Text.Wrap
                elide: Text.ElideNone
            }
            VekButton {
                objectName: "agentRemoveDirectoryButton"
                Accessible.description: root.path
                label: "移除"
                variant: VekButtonVariant.Plain
                press: root.remove
            }
        }
    }
    // The group draws no dividers between rows that a list makes, so each row draws the one above it.
    VekDivider {
        x: 72
        width: parent.width - 88
        visible: root.dividerAbove
    }
}
