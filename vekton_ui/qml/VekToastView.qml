import QtQuick
import VektonUi.Native

// The toast on screen: a pill in the middle of the window that lets every pointer event through.
Item {
    id: root

    property string message

    objectName: "vekToast"
    anchors.fill: parent
    enabled: false
    // Above the popup layer, which sits just under two million.
    z: 2000000

    VekGlass {
        id: pill
        anchors.centerIn: parent
        opaque: true
        width: Math.min(296, text.implicitWidth + 40)
        implicitHeight: text.implicitHeight + 24
        radius: 16
        color: VekContext.tokens.toastBackground
        borderColor: VekContext.tokens.toastBorder
        shadows: VekContext.tokens.shadowLarge
        leftPadding: 20
        rightPadding: 20
        topPadding: 12
        bottomPadding: 12
        opacity: 0
        scale: 0.88

        VekText {
            id: text
            objectName: "vekToastText"
            width: Math.min(implicitWidth, 256)
            text: root.message
            color: VekContext.tokens.toastText
            font.weight: 500
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            Accessible.role: Accessible.AlertMessage
            Accessible.name: root.message
        }

        ParallelAnimation {
            running: true
            NumberAnimation { target: pill; property: "opacity"; from: 0; to: 1; duration: VekMotion.duration(160) }
            NumberAnimation { target: pill; property: "scale"; from: 0.88; to: 1; duration: VekMotion.duration(160); easing.type: Easing.OutBack }
        }
    }
}
