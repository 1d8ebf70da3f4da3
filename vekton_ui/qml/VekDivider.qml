import QtQuick
import VektonUi.Native

// An explicit divider row; a group draws no divider of its own next to it.
Rectangle {
    readonly property bool vekSeparator: true
    width: parent ? parent.width : 0
    height: 0.5
    color: Vek.theme.divider
}
