import QtQuick
import VektonUi.Native

// The hero panel: the tokens' hero gradient, small shadows and a hairline border. Its contents see
// tokens whose secondary and tertiary text colours are readable on the gradient.
Item {
    id: root

    default property alias content: inner.data
    property real padding: 16

    width: parent ? parent.width : implicitWidth
    implicitHeight: inner.childrenRect.height + 2 * padding

    VekSurfaceShadow {
        anchors.fill: parent
        anchors.margins: -overflow
        shadows: VekContext.tokens.shadowSmall
    }
    VekSurface {
        anchors.fill: parent
        radius: 16
        gradient: VekContext.tokens.heroGradient
        diagonal: true
        borderColor: VekContext.tokens.hairline
        borderWidth: 0.6
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: root.padding
        VekContext.hero: true
    }
}
