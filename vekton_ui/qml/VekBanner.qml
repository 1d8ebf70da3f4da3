import QtQuick
import VektonUi.Native
import QtQuick.Layouts

// A toned notice: 0 neutral, 1 info, 2 success, 3 warning, 4 danger.
Item {
    id: root

    property string message
    property int tone: 0
    property string icon
    readonly property color toneColor: VekRules.toneColor(VekContext.tokens, tone)

    width: parent ? parent.width : implicitWidth
    implicitHeight: row.implicitHeight + 24

    VekSurface {
        anchors.fill: parent
        radius: 14
        color: VekRules.withAlpha(root.toneColor, VekContext.tokens.isDark ? 0.22 : 0.12)
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        VekIcon {
            icon: root.icon
            size: 20
            color: root.toneColor
        }
        VekText {
            Layout.fillWidth: true
            text: root.message
            color: root.toneColor
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
    }
}
