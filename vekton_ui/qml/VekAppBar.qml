import QtQuick
import VektonUi.Native
import QtQuick.Layouts

// The flat 48-high bar over the bar-chrome gradient, with the sheen when the ambiance has blobs.
Item {
    id: root

    property string title
    property alias actions: actionRow.data
    property var back: null

    width: parent ? parent.width : 400
    height: 48
    clip: true

    VekBackdropBlur {
        // With no blur behind it, content scrolled under the bar would stay readable through the chrome and
        // cross the title: the chrome is laid over the page's own canvas.
        Rectangle {
            anchors.fill: parent
            color: VekContext.tokens.canvas
        }
        VekSurface {
            anchors.fill: parent
            shape: VekOutline.Rounded
            radius: 0
            gradient: VekContext.tokens.barChrome
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 0.5
            color: VekContext.tokens.hairline
        }
    }
    VekAmbienceSheen {
        objectName: "vekAppBarSheen"
        anchors.fill: parent
    }
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: typeof root.back === "function" ? 4 : 16
        anchors.rightMargin: 4
        spacing: 0
        VekIconAction {
            objectName: "vekAppBarBack"
            visible: typeof root.back === "function"
            icon: "\u{2039}"
            tooltip: "Back"
            press: root.back
        }
        VekText {
            Layout.fillWidth: true
            text: root.title
            role: Vek.theme.titleMedium
        }
        Row {
            id: actionRow
        }
    }
}
