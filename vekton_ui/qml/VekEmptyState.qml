import QtQuick
import VektonUi.Native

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

    // A positioner rather than a layout: a layout's implicit height, read from the bindings above, can
    // lay the layout out on the spot and change while those bindings are being evaluated (a binding loop).
    Column {
        id: column
        width: Math.min(360, root.width - 64)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(32, (root.height - implicitHeight) / 2)

        VekSurface {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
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
        Item { width: 1; height: 16 }
        VekText {
            width: parent.width
            text: root.title
            role: Vek.theme.titleMedium
            horizontalAlignment: Text.AlignHCenter
        }
        Item { width: 1; height: 8 }
        VekText {
            width: parent.width
            text: root.message
            color: VekContext.tokens.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
        Item { width: 1; height: actionHolder.children.length > 0 ? 24 : 0 }
        Item {
            id: actionHolder
            anchors.horizontalCenter: parent.horizontalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
