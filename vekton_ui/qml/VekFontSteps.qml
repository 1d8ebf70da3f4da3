import QtQuick
import QtQuick.Layouts
import VektonUi.Native

// The eight-step font-size control between a small and a large letter, with the standard word over the
// second tick. The letters and the word keep their size whatever the text scale.
RowLayout {
    id: root

    property int step: 1
    property var change: null
    property string title
    property string standardLabel
    readonly property var texts: VekAppearanceRules.fontStepTexts(step, standardLabel)

    spacing: 12

    VekText {
        Layout.alignment: Qt.AlignBottom
        Layout.bottomMargin: 8
        text: "A"
        role: Vek.theme.labelLarge
        font.pixelSize: role.size / Vek.textScale
        font.weight: 400
        elide: Text.ElideNone
    }
    Item {
        id: area
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignBottom
        implicitHeight: 64
        VekText {
            objectName: "vekFontStepsStandard"
            x: (area.width - 28) / 7 + 14 - 40
            width: 80
            horizontalAlignment: Text.AlignHCenter
            text: root.standardLabel
            role: Vek.theme.bodySmall
            font.pixelSize: role.size / Vek.textScale
            color: VekContext.tokens.textSecondary
        }
        VekFontStepsTrack {
            id: track
            objectName: "vekFontStepsTrack"
            anchors.fill: parent
            trackTop: 24
            step: root.step
            enabled: typeof root.change === "function"
            tickColor: VekContext.tokens.textSecondary
            knobColor: "white"
            focusColor: Vek.scheme.primary
            Accessible.role: Accessible.Slider
            Accessible.name: root.title
            Accessible.description: root.texts.value
            Accessible.onIncreaseAction: track.increase()
            Accessible.onDecreaseAction: track.decrease()
            onChosen: step => root.change(step)
        }
    }
    VekText {
        Layout.alignment: Qt.AlignBottom
        Layout.bottomMargin: 4
        text: "A"
        role: Vek.theme.headlineSmall
        font.pixelSize: role.size / Vek.textScale
        font.weight: 400
        elide: Text.ElideNone
    }
}
