import QtQuick
import VektonUi.Native
import QtQuick.Layouts

// The frame of every page: an app bar (with a title) over the ambient background, holding a centred
// content (no app bar), an own body, or a scrolling list of rows kept to a readable width.
VekAmbientBackground {
    id: root

    property string title
    property alias actions: bar.actions
    property var back: null
    default property alias rows: list.data
    property Component body: null
    property Component center: null
    property real maxWidth: 0
    // The list's padding above its first row and below its last.
    property real topPadding: 0
    property real bottomPadding: 0
    readonly property bool hasAppBar: center === null && title.length > 0

    VekAppBar {
        id: bar
        objectName: "vekAppBar"
        visible: root.hasAppBar
        title: root.title
        back: root.back
        z: 1
    }
    Item {
        id: area
        anchors.fill: parent
        anchors.topMargin: root.hasAppBar ? bar.height : 0

        Flickable {
            id: centerScroll
            anchors.fill: parent
            visible: root.center !== null
            contentHeight: Math.max(height, centerLoader.implicitHeight + 64)
            Loader {
                id: centerLoader
                active: root.center !== null
                width: Math.min(400, parent.width)
                anchors.horizontalCenter: parent.horizontalCenter
                y: Math.max(32, (centerScroll.height - implicitHeight) / 2)
                sourceComponent: root.center
            }
        }
        Loader {
            anchors.fill: parent
            active: root.center === null && root.body !== null
            sourceComponent: root.body
        }
        Flickable {
            id: listScroll
            objectName: "vekPageList"
            anchors.fill: parent
            visible: root.center === null && root.body === null
            contentHeight: list.implicitHeight + root.topPadding + root.bottomPadding
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: list
                y: root.topPadding
                width: root.maxWidth > 0 ? Math.min(root.maxWidth, listScroll.width) : listScroll.width
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }
    }
}
