import QtQuick
import VektonUi

// One ticket of the mailbox: badge (with a dot while unread), title and time, status tag and preview.
Item {
    id: row

    property string title
    property string time
    property string statusLabel
    property color statusColor
    property bool unread: false
    property string preview
    property var tap: null
    property bool divider: false

    objectName: "zelvanTicketRow"
    width: parent ? parent.width : 320
    implicitHeight: Math.max(68, content.implicitHeight + 24)
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: row.tap()
    Keys.onSpacePressed: row.tap()

    Rectangle {
        anchors.fill: parent
        color: Vek.theme.highlight
        visible: tapper.pressed || row.activeFocus
    }
    Rectangle {
        visible: row.divider
        x: 72
        width: parent.width - 72 - 16
        height: 0.5
        color: Vek.theme.divider
    }
    VekBadge {
        id: badge
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        dot: row.unread
        VekIconBadge {
            icon: "\u260E"
            size: 44
        }
    }
    Column {
        id: content
        anchors.left: badge.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Item {
            width: parent.width
            height: titleText.implicitHeight
            VekText {
                id: titleText
                width: parent.width - timeText.width - 8
                text: row.title
                role: Vek.theme.bodyLarge
                maximumLineCount: 1
            }
            VekText {
                id: timeText
                anchors.right: parent.right
                anchors.verticalCenter: titleText.verticalCenter
                text: row.time
                role: Vek.theme.bodySmall
                color: VekContext.tokens.textTertiary
            }
        }
        Row {
            width: parent.width
            spacing: 8
            VekTag {
                id: tag
                objectName: "zelvanTicketStatus"
                anchors.verticalCenter: parent.verticalCenter
                label: row.statusLabel
                color: row.statusColor
            }
            VekText {
                objectName: "zelvanTicketPreview"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - tag.width - 8
                text: row.preview
                color: VekContext.tokens.textSecondary
                maximumLineCount: 1
            }
        }
    }
    TapHandler {
        id: tapper
        onTapped: {
            VekHaptics.tap()
            row.tap()
        }
    }
}
