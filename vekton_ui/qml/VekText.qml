import QtQuick
import VektonUi.Native

// Text in one of the theme's type-scale roles, coloured on-surface unless told otherwise.
Text {
    property var role: Vek.theme.bodyMedium

    color: Vek.scheme.onSurface
    font.pixelSize: role.size
    font.weight: role.weight
    font.letterSpacing: role.letterSpacing
    lineHeightMode: Text.ProportionalHeight
    lineHeight: role.lineHeight > 0 ? role.lineHeight : 1.0
    elide: Text.ElideRight
}
