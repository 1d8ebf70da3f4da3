import QtQuick
import VektonUi.Native

// One centred line of toned text (see VekTone).
VekText {
    property int tone: VekTone.Neutral

    width: parent ? parent.width : implicitWidth
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap
    elide: Text.ElideNone
    color: VekRules.toneColor(VekContext.tokens, tone)
}
