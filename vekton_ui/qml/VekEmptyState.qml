import QtQuick
import VektonUi.Native
import QtQuick.Layouts

// A centred message for an empty list, with an optional action below.
Flickable {
    id: root

    property string icon
    property string title
    property string message
    property alias action: actionHolder.data
    // The height that shows everything without scrolling, for an empty state placed inside a list.
    readonly property real naturalHeight: column.implicitHeight + 64

    contentHeight: Math.max(height, column.implicitHeight + 64)
    clip: true

    ColumnLayout {
        id: column
        width: Math.min(360, root.width - 64)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(32, (root.height - implicitHeight) / 2)
        spacing: 0

        VekSurface {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 72
            implicitHeight: 72
            radius: 24
            gradient: [VekRules.withAlpha(Vek.scheme.primaryContainer, 0.85),
                       VekRules.withAlpha(Vek.scheme.primaryContainer, 0.4)]
            diagonal: true
            borderColor: VekRules.withAlpha(Vek.scheme.primary, 0.14)
            borderWidth: 0.7
            VekIcon {
                anchors.centerIn: parent
                icon: root.icon
                size: 34
                color: Vek.scheme.primary
            }
        }
        VekText {
            Layout.topMargin: 16
            Layout.fillWidth: true
            text: root.title
            role: Vek.theme.titleMedium
            horizontalAlignment: Text.AlignHCenter
        }
        VekText {
            Layout.topMargin: 8
            Layout.fillWidth: true
            text: root.message
            color: VekContext.tokens.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
        Item {
            id: actionHolder
            Layout.topMargin: children.length > 0 ? 24 : 0
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: childrenRect.width
            implicitHeight: childrenRect.height
        }
    }
}
