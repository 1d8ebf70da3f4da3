import QtQuick
import VektonUi.Native

// A fixed-size gap between rows of a group; no divider is drawn next to it.
Item {
    readonly property bool vekSeparator: true
    implicitHeight: 12
    width: parent ? parent.width : 0
}
