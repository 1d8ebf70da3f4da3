import QtQuick
import VektonUi.Native

// A wrap of selectable pills. options: [{label, value, icon}]; selected: list of values. Without a
// select function every pill is disabled (the press feedback still shows).
Flow {
    id: root

    property var options: []
    property var selected: []
    property var select: null

    width: parent ? parent.width : implicitWidth
    spacing: 8

    Repeater {
        model: root.options
        delegate: VekPressable {
            id: pill
            required property var modelData
            required property int index
            readonly property bool isSelected: root.selected.indexOf(modelData.value) >= 0
            readonly property color foreground: VekRules.pillForeground(isSelected, Vek.scheme)
            readonly property bool pillEnabled: typeof root.select === "function"
            objectName: "vekPill" + index
            listenOnly: true
            pressedScale: 0.968
            implicitWidth: row.implicitWidth + 24
            implicitHeight: 36
            Accessible.role: Accessible.Button
            Accessible.name: modelData.label
            Accessible.checked: isSelected
            // Tab reaches a pill while it can be chosen; Enter, Return and Space choose it as a tap does.
            activeFocusOnTab: pillEnabled || activeFocus
            Keys.onPressed: function(event) {
                if (pill.pillEnabled && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
                    event.accepted = true
                    root.select(pill.modelData.value)
                }
            }

            Behavior on implicitWidth {
                NumberAnimation { duration: VekMotion.duration(160); easing.type: Easing.OutCubic }
            }
            VekSurface {
                anchors.fill: parent
                shape: VekOutline.Stadium
                color: pill.isSelected ? Vek.scheme.primaryContainer
                                       : (VekContext.tokens.isDark ? Vek.scheme.surfaceContainerHigh : Vek.scheme.surface)
                borderColor: pill.isSelected ? VekRules.withAlpha(Vek.scheme.primary, 0.3) : VekContext.tokens.hairline
                borderWidth: pill.isSelected ? 1 : 0.6
                Behavior on color {
                    ColorAnimation { duration: VekMotion.duration(160); easing.type: Easing.OutCubic }
                }
                Behavior on borderColor {
                    ColorAnimation { duration: VekMotion.duration(160); easing.type: Easing.OutCubic }
                }
                Behavior on borderWidth {
                    NumberAnimation { duration: VekMotion.duration(160); easing.type: Easing.OutCubic }
                }
            }
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 4
                VekIcon {
                    icon: pill.modelData.icon || ""
                    size: 16
                    color: pill.foreground
                }
                VekText {
                    text: pill.modelData.label
                    role: Vek.theme.labelLarge
                    font.weight: pill.isSelected ? 600 : 500
                    color: pill.foreground
                }
            }
            VekFocusRing {
                visible: pill.activeFocus
                radius: height / 2 + 3
            }
            TapHandler {
                enabled: pill.pillEnabled
                onTapped: root.select(pill.modelData.value)
            }
        }
    }
}
