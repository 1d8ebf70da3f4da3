import QtQuick
import QtQuick.Templates as T
import VektonUi.Native

// A round colour swatch with its name below; without a colour it shows the hue wheel. Selected: a
// primary ring and a white check. Enter or Space taps it.
T.AbstractButton {
    id: root

    property string label
    property color swatchColor: "transparent"
    property bool hasColor: false
    property bool selected: false
    property var tap: null

    function activate() {
        VekHaptics.tap()
        root.tap()
    }

    enabled: typeof tap === "function"
    focusPolicy: Qt.StrongFocus
    implicitWidth: Math.max(44, name.implicitWidth)
    implicitHeight: 44 + 4 + name.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()

    contentItem: Item {
        Rectangle {
            objectName: "vekSwatchFocus"
            anchors.centerIn: circle
            width: 54
            height: 54
            radius: 27
            color: Vek.theme.focus
            border.width: 2
            border.color: Vek.scheme.primary
            visible: root.visualFocus
        }
        Item {
            id: circle
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: root.swatchColor
                visible: root.hasColor
            }
            VekHueWheel {
                objectName: "vekSwatchWheel"
                anchors.fill: parent
                visible: !root.hasColor
            }
            Rectangle {
                anchors.fill: parent
                radius: 22
                color: "transparent"
                border.width: root.selected ? 2.5 : 0.7
                border.color: root.selected ? Vek.scheme.primary : VekContext.tokens.hairline
            }
            VekIcon {
                objectName: "vekSwatchCheck"
                anchors.centerIn: parent
                visible: root.selected
                icon: "\u2713"
                size: 24
                color: "white"
            }
        }
        VekText {
            id: name
            anchors.horizontalCenter: parent.horizontalCenter
            y: 48
            text: root.label
            role: Vek.theme.labelSmall
            color: VekContext.tokens.textSecondary
        }
    }
}
