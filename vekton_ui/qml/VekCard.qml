import QtQuick
import VektonUi.Native

// A card surface: squircle 16 with a hairline border and the small shadows; tappable with a tap function.
Item {
    id: root

    default property alias content: inner.data
    property real padding: 16
    property real margin: 0
    property var tap: null
    readonly property bool vekCardScope: true

    width: parent ? parent.width : 320
    implicitHeight: inner.childrenRect.height + 2 * (padding + margin)

    VekPressable {
        anchors.fill: parent
        anchors.margins: root.margin
        listenOnly: typeof root.tap === "function"
        pressedScale: 0.985

        VekSurfaceShadow {
            anchors.fill: parent
            anchors.margins: -overflow
            shadows: VekContext.tokens.shadowSmall
        }
        VekSurface {
            anchors.fill: parent
            radius: 16
            color: Vek.scheme.surface
            borderColor: VekContext.tokens.hairline
            borderWidth: 0.6
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Vek.theme.highlight
            visible: cardTap.pressed
        }
        Item {
            id: inner
            anchors.fill: parent
            anchors.margins: root.padding
        }
        TapHandler {
            id: cardTap
            enabled: typeof root.tap === "function"
            onTapped: root.tap()
        }
    }
}
