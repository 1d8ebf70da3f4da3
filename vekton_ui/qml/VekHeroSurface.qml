import QtQuick
import VektonUi.Native

// The hero panel: the tokens' hero gradient, small shadows and a hairline border. Secondary and
// tertiary texts inside use heroSubtle and heroFaint so that they stay readable on it.
Item {
    id: root

    default property alias content: inner.data
    property real padding: 16
    readonly property color subtleText: Vek.tokens.heroSubtle
    readonly property color faintText: Vek.tokens.heroFaint

    width: parent ? parent.width : implicitWidth
    implicitHeight: inner.childrenRect.height + 2 * padding

    VekSurfaceShadow {
        anchors.fill: parent
        anchors.margins: -overflow
        shadows: Vek.tokens.shadowSmall
    }
    VekSurface {
        anchors.fill: parent
        radius: 16
        gradient: Vek.tokens.heroGradient
        diagonal: true
        borderColor: Vek.tokens.hairline
        borderWidth: 0.6
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
