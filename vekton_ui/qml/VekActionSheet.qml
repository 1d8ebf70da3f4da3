import QtQuick
import VektonUi.Native
import QtQuick.Controls
import QtQuick.Layouts

// Choices on a glass panel above a separate cancel panel, at the bottom of the window.
// actions: [{value, label, selected}]. Finishes with the chosen value, or with nothing when cancelled,
// dismissed by the barrier or dragged down.
Popup {
    id: root

    property string title
    property var actions: []
    property string cancelLabel
    readonly property alias completion: completion

    objectName: "vekActionSheet"
    // Takes the keyboard focus, so that Tab reaches the choices and Esc closes it.
    focus: true
    parent: Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    width: Math.min(540, parent ? parent.width : 540)
    x: ((parent ? parent.width : width) - width) / 2
    y: (parent ? parent.height : height) - height
    padding: 12
    topPadding: 0
    background: null
    // Room for the choices above the gap and the cancel panel.
    readonly property real maxChoicesHeight: (parent ? parent.height : 640) - bottomPadding - 8 - 54

    enter: Transition {
        NumberAnimation { property: "y"; from: root.parent ? root.parent.height : 0; duration: VekMotion.duration(240); easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; to: 0; duration: VekMotion.duration(160) }
    }

    function pick(value) {
        VekHaptics.tap()
        completion.answer(value)
        close()
    }

    onClosed: completion.dismiss()
    // A caller waiting on the answer hears of it also when the view that opened this goes away.
    Component.onDestruction: completion.abandon()

    VekCompletion {
        id: completion
    }

    contentItem: ColumnLayout {
        spacing: 8
        DragHandler {
            target: null
            yAxis.enabled: true
            xAxis.enabled: false
            onActiveChanged: if (!active && centroid.scenePosition.y - centroid.scenePressPosition.y > 60) root.close()
        }
        // The choices scroll when they are taller than the window leaves room for.
        VekGlass {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(choices.implicitHeight, root.maxChoicesHeight)
            radius: 18
            opaque: true
            shadows: VekContext.tokens.shadowLarge
            Flickable {
                objectName: "vekSheetChoices"
                anchors.fill: parent
                contentHeight: choices.implicitHeight
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                ColumnLayout {
                    id: choices
                    width: parent.width
                    spacing: 0
                    VekText {
                        Layout.fillWidth: true
                        Layout.margins: 16
                        horizontalAlignment: Text.AlignHCenter
                        text: root.title
                        color: VekContext.tokens.textSecondary
                    }
                    Repeater {
                        model: root.actions
                        delegate: ColumnLayout {
                            id: choice
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 0
                            Rectangle {
                                Layout.fillWidth: true
                                implicitHeight: 0.5
                                color: Vek.theme.divider
                            }
                            Item {
                                id: choiceItem
                                objectName: "vekSheetChoice" + choice.index
                                Layout.fillWidth: true
                                implicitHeight: Math.max(54, row.implicitHeight + 24)
                                Accessible.role: Accessible.MenuItem
                                Accessible.name: choice.modelData.label
                                activeFocusOnTab: true
                                Keys.onPressed: function(event) {
                                    if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                                        event.accepted = true
                                        root.pick(choice.modelData.value)
                                    }
                                }
                                Rectangle {
                                    anchors.fill: parent
                                    color: Vek.theme.highlight
                                    visible: choiceTap.pressed
                                }
                                Row {
                                    id: row
                                    anchors.centerIn: parent
                                    spacing: 6
                                    VekText {
                                        text: choice.modelData.label
                                        role: Vek.theme.titleMedium
                                        font.weight: choice.modelData.selected ? 600 : 500
                                        color: choice.modelData.selected ? Vek.scheme.primary : Vek.scheme.onSurface
                                    }
                                    VekIcon {
                                        objectName: "vekSheetCheck"
                                        visible: choice.modelData.selected === true
                                        icon: "\u{2713}"
                                        size: 20
                                        color: Vek.scheme.primary
                                    }
                                }
                                TapHandler {
                                    id: choiceTap
                                    // Takes the press for itself, so that it never reaches what lies under the overlay.
                                    gesturePolicy: TapHandler.ReleaseWithinBounds
                                    onTapped: root.pick(choice.modelData.value)
                                }
                                VekFocusRing {
                                    visible: choiceItem.activeFocus
                                    inset: 2
                                    radius: 12
                                }
                            }
                        }
                    }
                }
            }
        }
        VekGlass {
            objectName: "vekSheetCancel"
            Layout.fillWidth: true
            radius: 18
            opaque: true
            color: VekContext.tokens.sheetSurface
            shadows: VekContext.tokens.shadowLarge
            implicitHeight: 54
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: Vek.theme.highlight
                visible: cancelTap.pressed
            }
            VekText {
                anchors.centerIn: parent
                text: root.cancelLabel
                role: Vek.theme.titleMedium
                font.weight: 600
            }
            TapHandler {
                id: cancelTap
                // Takes the press for itself, so that it never reaches what lies under the overlay.
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: {
                    VekHaptics.tap()
                    root.close()
                }
            }
        }
    }
}
