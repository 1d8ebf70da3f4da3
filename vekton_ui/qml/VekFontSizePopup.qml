import QtQuick
import QtQuick.Layouts
import VektonUi.Native

// The font-size sheet: sample text in three roles over the eight-step control. The sheet keeps the step
// it last reported so the control moves at once, before the caller's change comes back as a new scale.
VekSheet {
    id: popup

    property var labels: VekAppearanceRules.labels("")
    property var report: null
    property int step: 1

    objectName: "vekFontSizeSheet"

    body: Component {
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 0
            VekText {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                horizontalAlignment: Text.AlignHCenter
                text: popup.labels.fontSizeTitle
                role: Vek.theme.titleMedium
                wrapMode: Text.Wrap
            }
            Item { implicitHeight: 12 }
            VekCard {
                objectName: "vekFontSizeSample"
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                implicitHeight: samples.implicitHeight + 32
                Column {
                    id: samples
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [Vek.theme.titleMedium, Vek.theme.bodyMedium, Vek.theme.bodySmall]
                        VekText {
                            required property var modelData
                            width: parent.width
                            text: popup.labels.fontSizeSample
                            role: modelData
                            wrapMode: Text.Wrap
                            elide: Text.ElideNone
                        }
                    }
                }
            }
            Item { implicitHeight: 8 }
            VekFontSteps {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.bottomMargin: 24
                step: popup.step
                title: popup.labels.fontSizeTitle
                standardLabel: popup.labels.standard
                change: function(step) {
                    popup.step = step
                    if (typeof popup.report === "function")
                        popup.report(step)
                }
            }
        }
    }
}
