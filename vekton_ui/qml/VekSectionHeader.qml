import QtQuick
import VektonUi.Native

Item {
    property alias title: label.text

    width: parent ? parent.width : implicitWidth
    implicitWidth: label.implicitWidth + 36
    implicitHeight: label.implicitHeight + 24

    VekText {
        id: label
        x: 20
        y: 16
        width: parent.width - 36
        role: Vek.theme.labelLarge
        font.weight: 600
        color: VekContext.tokens.textSecondary
    }
}
