import QtQuick
import VektonUi.Native

// An icon drawn from a symbol glyph.
Text {
    property string icon
    property real size: 24

    text: icon
    color: Vek.scheme.onSurfaceVariant
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
