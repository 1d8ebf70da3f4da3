import QtQuick
import VektonUi.Native

// The outline around a control that has the keyboard focus.
Rectangle {
    property real inset: -3

    anchors.fill: parent
    anchors.margins: inset
    color: "transparent"
    radius: 16
    border.width: 2
    border.color: Vek.scheme.primary
}
