import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import VektonUi.Native

// The chat-bubble colour: the readable bubble colour, or the hue wheel while bubbles follow the theme
// colour. The row opens the picker (starting at the bubble colour, else the seed); the clear action hands
// on the appearance without a bubble colour.
Item {
    id: root

    property var appearance: VekAppearanceRules.defaultAppearance()
    property var labels
    property var change: null
    readonly property color accent: VekAppearanceRules.bubbleAccent(appearance, Vek.dark)
    readonly property bool interactive: typeof change === "function"

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight + 16

    T.AbstractButton {
        id: button
        objectName: "vekBubbleRow"
        anchors.fill: parent
        enabled: root.interactive
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.labels.bubbleTitle
        Accessible.description: root.appearance.hasBubble ? "" : root.labels.bubbleFollowsTheme
        function open() {
            VekHaptics.tap()
            VekColorPicker.show(root, root.appearance.hasBubble ? root.appearance.bubble : root.appearance.seed,
                                root.labels.picker, function(colour) { root.change(root.appearance.withBubble(colour)) })
        }
        onClicked: open()
        Keys.onReturnPressed: open()
        Keys.onEnterPressed: open()
        background: Rectangle {
            radius: 12
            border.width: button.visualFocus ? 2 : 0
            border.color: Vek.scheme.primary
            color: button.pressed ? Vek.theme.highlight : (button.visualFocus ? Vek.theme.focus
                                                          : (button.hovered ? Vek.theme.hover : "transparent"))
        }
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.topMargin: 8
        anchors.bottomMargin: 8
        spacing: 12
        Item {
            implicitWidth: 26
            implicitHeight: 26
            Rectangle {
                objectName: "vekBubbleSwatch"
                anchors.fill: parent
                radius: 13
                color: root.accent
                visible: root.appearance.hasBubble
            }
            VekHueWheel {
                objectName: "vekBubbleWheel"
                anchors.fill: parent
                visible: !root.appearance.hasBubble
            }
            Rectangle {
                anchors.fill: parent
                radius: 13
                color: "transparent"
                border.width: 0.7
                border.color: VekContext.tokens.hairline
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0
            VekText {
                Layout.fillWidth: true
                text: root.labels.bubbleTitle
            }
            VekText {
                Layout.fillWidth: true
                visible: !root.appearance.hasBubble
                text: root.labels.bubbleFollowsTheme
                role: Vek.theme.bodySmall
                color: VekContext.tokens.textSecondary
            }
        }
        VekIcon {
            visible: !root.appearance.hasBubble
            icon: "\u203A"
            size: 20
            color: VekContext.tokens.textSecondary
        }
        VekIconAction {
            objectName: "vekBubbleClear"
            visible: root.appearance.hasBubble
            icon: "\u2715"
            iconSize: 20
            tooltip: root.labels.bubbleFollowsTheme
            press: root.interactive ? function() { root.change(root.appearance.withoutBubble()) } : null
        }
    }
}
