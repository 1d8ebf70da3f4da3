import QtQuick
import VektonUi.Native

// A settings row that navigates or acts: icon tile, title, subtitle, value and chevron. Without a
// tap function it is disabled and shows no chevron.
VekListItem {
    id: root

    property string icon
    property string title
    property string subtitle
    property string value
    property var tap: null
    property Component trailing: null

    VekListTile {
        objectName: "vekNavRowTile"
        title: root.title
        subtitle: root.subtitle
        tap: root.tap
        enabled: typeof root.tap === "function"
        leading: VekIconBadge {
            icon: root.icon
            size: 34
        }
        trailing: Loader {
            sourceComponent: root.trailing !== null ? root.trailing : valueAndChevron
        }
    }

    Component {
        id: valueAndChevron
        Row {
            spacing: typeof root.tap === "function" && root.value.length > 0 ? 4 : 0
            VekText {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.value.length > 0
                width: Math.min(implicitWidth, 160)
                text: root.value
                color: VekContext.tokens.textSecondary
                lineHeight: 1.0
                maximumLineCount: 1
            }
            VekIcon {
                objectName: "vekNavRowChevron"
                anchors.verticalCenter: parent.verticalCenter
                visible: typeof root.tap === "function"
                icon: "\u{203A}"
                size: 20
                color: VekContext.tokens.textSecondary
            }
        }
    }
}
