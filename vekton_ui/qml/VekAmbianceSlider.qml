import QtQuick
import QtQuick.Layouts
import VektonUi.Native

// The four stops of the colour ambience. Every change of the slider, also while dragging, hands on the
// appearance with the nearest stop.
ColumnLayout {
    id: root

    property var appearance: VekAppearanceRules.defaultAppearance()
    property var labels
    property var change: null

    width: parent ? parent.width : implicitWidth
    spacing: 0

    RowLayout {
        Layout.fillWidth: true
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            VekText {
                Layout.fillWidth: true
                text: root.labels.ambianceTitle
            }
            VekText {
                objectName: "vekAmbianceName"
                Layout.fillWidth: true
                text: root.labels.ambianceNames[root.appearance.ambiance]
                role: Vek.theme.bodySmall
                font.weight: 600
                color: Vek.scheme.primary
            }
        }
        VekIcon {
            icon: "\u2632"
            size: 20
            color: VekContext.tokens.textSecondary
        }
    }
    VekSlider {
        id: ambianceSlider
        objectName: "vek-ambiance-slider"
        Layout.fillWidth: true
        enabled: typeof root.change === "function"
        from: 0
        to: 3
        divisions: 3
        stepSize: 1
        value: root.appearance.ambiance
        activeColor: Vek.scheme.primary
        inactiveColor: Vek.scheme.secondaryContainer
        thumbColor: Vek.scheme.primary
        haloColor: Vek.theme.focus
        Accessible.role: Accessible.Slider
        Accessible.name: root.labels.ambianceTitle
        Accessible.description: root.labels.ambianceNames[root.appearance.ambiance]
        Accessible.onIncreaseAction: ambianceSlider.increase()
        Accessible.onDecreaseAction: ambianceSlider.decrease()
        onMoved: value => root.change(root.appearance.withAmbiance(value))
    }
    // Four equal cells: the first name at the start, the last at the end, the two between centred.
    Item {
        id: names
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        implicitHeight: measure.implicitHeight
        VekText {
            id: measure
            visible: false
            text: root.labels.ambianceNames[0]
            role: Vek.theme.labelSmall
        }
        Repeater {
            model: 4
            VekText {
                required property int index
                readonly property bool current: index === root.appearance.ambiance
                x: index * names.width / 4
                width: names.width / 4
                horizontalAlignment: index === 0 ? Text.AlignLeft : (index === 3 ? Text.AlignRight : Text.AlignHCenter)
                text: root.labels.ambianceNames[index]
                role: Vek.theme.labelSmall
                font.weight: current ? 600 : 400
                color: current ? Vek.scheme.primary : VekContext.tokens.textTertiary
                maximumLineCount: 1
            }
        }
    }
}
