import QtQuick
import QtQuick.Templates as T
import VektonUi.Native

// One theme-mode card: a thumbnail of the page in that mode (both halves for the system mode) in a frame
// that rings in primary when selected, and the mode's name below.
T.AbstractButton {
    id: root

    property int mode: VekThemeMode.System
    property string label
    property var appearance: VekAppearanceRules.defaultAppearance()
    property bool selected: false
    property var tap: null

    function activate() {
        VekHaptics.tap()
        root.tap()
    }

    enabled: typeof tap === "function"
    focusPolicy: Qt.StrongFocus
    implicitHeight: frame.height + 6 + name.implicitHeight
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected
    onClicked: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()

    contentItem: Item {
        Item {
            id: frame
            width: parent.width
            height: width / 0.75
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                radius: 18
                color: Vek.theme.focus
                border.width: 2
                border.color: Vek.scheme.primary
                visible: root.visualFocus
            }
            VekModeThumbnail {
                anchors.fill: parent
                mode: root.mode
                light: VekAppearanceRules.tokens(root.appearance, false)
                dark: VekAppearanceRules.tokens(root.appearance, true)
                borderWidth: root.selected ? 2.5 : 0.7
                borderColor: root.selected ? Vek.scheme.primary : VekContext.tokens.hairline
                Behavior on borderWidth {
                    NumberAnimation { duration: VekMotion.duration(160) }
                }
                Behavior on borderColor {
                    ColorAnimation { duration: VekMotion.duration(160) }
                }
            }
            Rectangle {
                objectName: "vekModeCheck"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 4
                width: 20
                height: 20
                radius: 10
                visible: root.selected
                color: Vek.scheme.primary
                VekIcon {
                    anchors.centerIn: parent
                    icon: "\u2713"
                    size: 14
                    color: Vek.scheme.onPrimary
                }
            }
        }
        VekText {
            id: name
            y: frame.height + 6
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.label
            role: Vek.theme.labelMedium
            font.weight: root.selected ? 600 : 400
            color: root.selected ? Vek.scheme.primary : VekContext.tokens.textSecondary
            maximumLineCount: 1
        }
    }
}
