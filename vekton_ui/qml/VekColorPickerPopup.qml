import QtQuick
import QtQuick.Layouts
import VektonUi.Native

// The picker's bottom sheet: a preview of the accent the chosen colour gives, hue, saturation and tone
// sliders, and Cancel and Apply.
VekSheet {
    id: popup

    property color initial
    property var labels: VekAppearanceRules.labels("").picker

    objectName: "vekColorPicker"
    scrollable: true

    body: Component {
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 0

            VekPickerState {
                id: picker
                initial: popup.initial
                dark: Vek.dark
            }

            RowLayout {
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                spacing: 12
                Rectangle {
                    objectName: "vekPickerPreview"
                    implicitWidth: 54
                    implicitHeight: 54
                    radius: 27
                    color: picker.preview.accentColor
                    border.width: 0.7
                    border.color: VekContext.tokens.hairline
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: chip.implicitHeight
                    VekSurface {
                        id: chip
                        implicitWidth: sample.implicitWidth + 24
                        implicitHeight: sample.implicitHeight + 16
                        width: Math.min(implicitWidth, parent.width)
                        height: implicitHeight
                        radius: 12
                        color: picker.preview.accentColor
                        VekText {
                            id: sample
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, parent.width - 24)
                            text: popup.labels.sample
                            role: Vek.theme.titleMedium
                            color: picker.preview.onAccent
                        }
                    }
                }
            }
            Item { implicitHeight: 16 }
            PickerSlider {
                objectName: "vek-picker-hue"
                title: popup.labels.hue
                valueText: picker.hueText
                from: 0
                to: 360
                value: picker.hue
                colors: picker.hueTrack
                move: function(v) { picker.hue = v }
            }
            Item { implicitHeight: 6 }
            PickerSlider {
                objectName: "vek-picker-saturation"
                title: popup.labels.saturation
                valueText: picker.saturationText
                from: 10
                to: 100
                value: picker.saturation
                colors: picker.saturationTrack
                move: function(v) { picker.saturation = v }
            }
            Item { implicitHeight: 6 }
            PickerSlider {
                objectName: "vek-picker-tone"
                title: popup.labels.tone
                valueText: picker.toneText
                from: 15
                to: 85
                value: picker.tone
                colors: picker.toneTrack
                move: function(v) { picker.tone = v }
            }
            Item { implicitHeight: 16 }
            RowLayout {
                Layout.leftMargin: 20
                Layout.rightMargin: 20
                Layout.bottomMargin: 16
                spacing: 8
                Item { Layout.fillWidth: true }
                VekButton {
                    objectName: "vek-picker-cancel"
                    label: popup.labels.cancel
                    variant: VekButtonVariant.Plain
                    press: function() { popup.close() }
                }
                VekButton {
                    objectName: "vek-picker-apply"
                    label: popup.labels.apply
                    press: function() { popup.finish(picker.color) }
                }
            }
        }
    }

    // A titled slider over a gradient track; the value text is also what it is announced with.
    component PickerSlider: ColumnLayout {
        id: row

        property string title
        property string valueText
        property alias from: slider.from
        property alias to: slider.to
        property alias value: slider.value
        property alias colors: slider.colors
        property var move

        Layout.leftMargin: 20
        Layout.rightMargin: 20
        spacing: 0
        RowLayout {
            Layout.leftMargin: 4
            Layout.rightMargin: 4
            VekText {
                Layout.fillWidth: true
                text: row.title
                role: Vek.theme.labelLarge
                color: VekContext.tokens.textSecondary
            }
            VekText {
                objectName: row.objectName + "-value"
                text: row.valueText
                role: Vek.theme.labelLarge
                color: VekContext.tokens.textSecondary
            }
        }
        VekSlider {
            id: slider
            objectName: row.objectName + "-slider"
            Layout.fillWidth: true
            thumbColor: Vek.scheme.primary
            haloColor: Vek.theme.focus
            Accessible.role: Accessible.Slider
            Accessible.name: row.title + " " + row.valueText
            Accessible.onIncreaseAction: slider.increase()
            Accessible.onDecreaseAction: slider.decrease()
            onMoved: value => row.move(value)
        }
    }
}
