import QtQuick
import VektonUi.Native

Rectangle {
    id: root

    property string name
    property var seed: 0
    readonly property var pair: VekContext.tokens.accentPairs[VekRules.avatarPairIndex(seed)]

    width: 48
    height: 48
    radius: 24
    color: pair.background

    Text {
        anchors.centerIn: parent
        text: VekRules.avatarInitial(root.name)
        color: root.pair.foreground
        font.pixelSize: 19 // 0.4 of the diameter, to the whole pixel
        font.weight: 600
    }
}
