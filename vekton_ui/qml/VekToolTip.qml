import QtQuick
import QtQuick.Controls
import VektonUi.Native

// The kit's tooltip: body-small text in the inverse-surface colours on a squircle of 8.
ToolTip {
    id: root

    objectName: "vekToolTip"
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6

    contentItem: VekText {
        text: root.text
        role: Vek.theme.bodySmall
        color: Vek.scheme.onInverseSurface
    }
    background: VekSurface {
        radius: 8
        color: Vek.scheme.inverseSurface
    }
}
