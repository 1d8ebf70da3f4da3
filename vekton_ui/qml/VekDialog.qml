import QtQuick
import VektonUi.Native
import QtQuick.Controls
import QtQuick.Layouts

// The kit's alert: a glass panel with a title, message or content, and a row of equal-width actions.
// actions: [{label, value, tone}]. It finishes once: with the chosen value, or with nothing when the
// barrier is tapped or it is closed otherwise.
Popup {
    id: root

    property string title
    property string message
    property Component content: null
    property var actions: []
    readonly property alias completion: completion
    readonly property Item loadedContent: contentLoader.item

    objectName: "vekDialog"
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    // Takes the keyboard focus, so that a prompt's first input has it at once.
    focus: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    readonly property real maxHeight: (parent ? parent.height : 600) - 48

    width: Math.min(324, (parent ? parent.width : 400) - 64)
    height: Math.min(implicitHeight, maxHeight)
    padding: 0
    background: null

    Overlay.modal: Rectangle {
        objectName: "vekDialogBarrier"
        color: VekContext.tokens.scrim
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: VekMotion.duration(240) }
        NumberAnimation { property: "scale"; from: 0.92; to: 1; duration: VekMotion.duration(240); easing.type: Easing.OutBack }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: VekMotion.duration(240) }
        // The toolkit's ease-in curve.
        NumberAnimation { property: "scale"; from: 1; to: 0.92; duration: VekMotion.duration(240)
                          easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 1, 1, 1, 1] }
    }

    function choose(index) {
        VekHaptics.tap()
        handleAction(index)
    }
    // A prompt replaces this with its own confirm and cancel.
    function handleAction(index) {
        finishWith(actions[index].value)
    }
    function finishWith(value) {
        completion.answer(value)
        close()
    }

    onClosed: completion.dismiss()
    // A caller waiting on the answer hears of it also when the view that opened this goes away.
    Component.onDestruction: completion.abandon()

    VekCompletion {
        id: completion
    }

    contentItem: VekGlass {
        radius: 20
        opaque: true
        shadows: VekContext.tokens.shadowLarge
        implicitHeight: column.implicitHeight

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            // The body scrolls when it is taller than the window leaves room for.
            Flickable {
                id: body
                objectName: "vekDialogBody"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(contentHeight, root.maxHeight - 0.5 - actionRow.implicitHeight)
                contentHeight: bodyColumn.implicitHeight + 48
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ColumnLayout {
                    id: bodyColumn
                    x: 24
                    y: 24
                    width: body.width - 48
                    spacing: 0
                    VekText {
                        Layout.fillWidth: true
                        text: root.title
                        role: Vek.theme.titleMedium
                        font.weight: 700
                        wrapMode: Text.Wrap
                        elide: Text.ElideNone
                    }
                    VekText {
                        Layout.fillWidth: true
                        Layout.topMargin: 12
                        visible: root.message.length > 0
                        text: root.message
                        color: VekContext.tokens.textSecondary
                        wrapMode: Text.Wrap
                        elide: Text.ElideNone
                    }
                    Loader {
                        id: contentLoader
                        focus: true
                        Layout.fillWidth: true
                        Layout.topMargin: root.message.length > 0 ? 16 : 12
                        active: root.content !== null
                        visible: active
                        sourceComponent: root.content
                    }
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 0.5
                color: Vek.theme.divider
            }
            RowLayout {
                id: actionRow
                Layout.fillWidth: true
                spacing: 0
                Repeater {
                    model: root.actions
                    delegate: Item {
                        id: cell
                        required property var modelData
                        required property int index
                        objectName: "vekDialogAction" + index
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.preferredWidth: 1
                        implicitHeight: Math.max(52, label.implicitHeight + 24)
                        Rectangle {
                            anchors.fill: parent
                            color: Vek.theme.highlight
                            visible: cellTap.pressed
                        }
                        Rectangle {
                            visible: cell.index > 0
                            width: 0.5
                            height: parent.height
                            color: Vek.theme.divider
                        }
                        VekText {
                            id: label
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: cell.modelData.label
                            role: Vek.theme.titleMedium
                            font.weight: (cell.modelData.tone || 0) === VekDialogTone.Normal ? 500 : 600
                            color: VekRules.dialogActionColor(cell.modelData.tone || 0, Vek.scheme)
                        }
                        TapHandler {
                            id: cellTap
                            // Takes the press for itself, so that it never reaches what lies under the overlay.
                            gesturePolicy: TapHandler.ReleaseWithinBounds
                            onTapped: root.choose(cell.index)
                        }
                    }
                }
            }
        }
    }
}
