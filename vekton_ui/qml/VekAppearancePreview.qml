import QtQuick
import QtQuick.Controls
import VektonUi.Native

// A card of sample content in the theme in effect: two chat bubbles, a button, a switch, a count badge and
// two status tags. It follows every change the host applies.
Item {
    id: root

    property var labels

    width: parent ? parent.width : implicitWidth
    implicitHeight: card.implicitHeight

    VekCard {
        id: card
        objectName: "vekAppearancePreview"
        x: 12
        width: parent.width - 24
        implicitHeight: content.implicitHeight + 32

        Column {
            id: content
            width: parent.width
            Bubble {
                objectName: "vekPreviewIncoming"
                text: root.labels.previewIncoming
                fill: VekContext.tokens.bubbleSurface
                ink: VekContext.tokens.textPrimary
            }
            Item { width: 1; height: 8 }
            Bubble {
                objectName: "vekPreviewOutgoing"
                anchors.right: parent.right
                text: root.labels.previewOutgoing
                fill: VekContext.tokens.accentColor
                ink: VekContext.tokens.onAccent
            }
            Item { width: 1; height: 12 }
            Flow {
                width: parent.width
                spacing: 12
                // Runs stand 8 apart; each item is centred in a cell as high as the button.
                bottomPadding: spacing - 8
                Cell {
                    VekButton {
                        objectName: "vekPreviewButton"
                        label: root.labels.previewButton
                        press: function() {}
                    }
                }
                Cell {
                    Switch {
                        checked: true
                        checkable: false
                        focusPolicy: Qt.NoFocus
                        palette.dark: Vek.scheme.primary
                        palette.midlight: VekContext.tokens.fillSoft
                        palette.light: VekContext.tokens.paper
                        palette.mid: VekContext.tokens.hairline
                        Accessible.ignored: true
                        // Shown on; it takes no input.
                        MouseArea {
                            anchors.fill: parent
                        }
                    }
                }
                Cell {
                    // The badge's pill stands out of its empty child by a third of its size; the box holds
                    // the pill itself.
                    Item {
                        implicitWidth: 16
                        implicitHeight: 16
                        VekBadge {
                            objectName: "vekPreviewBadge"
                            x: -16 / 3
                            y: 16 / 3
                            count: 3
                            Item {
                                width: 16
                                height: 16
                            }
                        }
                    }
                }
                Cell {
                    VekTag {
                        label: root.labels.previewDone
                        icon: "\u2713"
                        color: VekContext.tokens.success
                    }
                }
                Cell {
                    VekTag {
                        label: root.labels.previewFailed
                        icon: "!"
                        color: Vek.scheme.error
                    }
                }
            }
        }
    }

    component Bubble: Item {
        id: bubble
        property alias text: label.text
        property color fill
        property color ink
        width: Math.min(label.implicitWidth + 24, parent ? parent.width : label.implicitWidth + 24)
        implicitHeight: label.implicitHeight + 16
        VekSurface {
            anchors.fill: parent
            radius: 18
            color: bubble.fill
        }
        VekText {
            id: label
            x: 12
            y: 8
            width: bubble.width - 24
            wrapMode: Text.Wrap
            elide: Text.ElideNone
            color: bubble.ink
        }
    }

    component Cell: Item {
        id: cell
        default property alias content: holder.data
        width: holder.childrenRect.width
        height: Math.max(50, holder.childrenRect.height) - 4
        Item {
            id: holder
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
    }
}
