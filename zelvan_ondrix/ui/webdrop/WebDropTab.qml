import QtQuick
import VektonUi
import ZelvanOndrix.Ui

// The Web Drop tab: direction and PIN, start and stop, the link as a QR code and text, and the latest
// browser activity. Placed by the shell page with the coordinator.
Item {
    id: root

    property alias coordinator: tabModel.coordinator
    readonly property alias model: tabModel

    objectName: "webDropTab"

    WebDropTabModel {
        id: tabModel
        onToast: message => VekToast.show(root, message)
    }

    VekPage {
        anchors.fill: parent
        title: UiText.t("webDropTitle")
        maxWidth: 680
        topPadding: 8
        bottomPadding: 32

        VekBanner {
            x: 12
            width: parent.width - 24
            tone: VekTone.Info
            icon: "\u25A3"
            message: UiText.t("webDropBanner")
        }
        Item { width: parent.width; height: 16 }
        VekPillBar {
            objectName: "webDropModes"
            x: 12
            width: parent.width - 24
            options: tabModel.modeOptions
            selected: [tabModel.mode]
            select: tabModel.editable ? function(value) { tabModel.selectMode(value) } : null
        }
        Item { width: parent.width; height: 16 }
        Item {
            width: parent.width
            height: card.height
            VekCard {
                id: card
                x: 12
                width: parent.width - 24
                Column {
                    width: parent.width
                    spacing: 12
                    Item {
                        objectName: "webDropSelection"
                        visible: tabModel.showsSelection
                        width: parent.width
                        height: Math.max(summary.implicitHeight, chooseFiles.implicitHeight)
                        VekText {
                            id: summary
                            objectName: "webDropSummary"
                            anchors.left: parent.left
                            anchors.right: chooseFiles.left
                            anchors.rightMargin: 12
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            lineHeight: 1.0
                            text: tabModel.selectionSummary
                            role: Vek.theme.bodyLarge
                        }
                        VekButton {
                            id: chooseFiles
                            objectName: "webDropChooseFiles"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            label: UiText.t("chooseFiles")
                            variant: VekButtonVariant.Secondary
                            press: tabModel.editable ? function() { tabModel.chooseFiles() } : null
                        }
                    }
                    VekSwitchRow {
                        objectName: "webDropRequirePin"
                        icon: "\u26B7"
                        title: UiText.t("webDropRequirePin")
                        value: tabModel.requirePin
                        change: tabModel.editable ? function(on) { tabModel.setRequirePin(on) } : null
                    }
                    VekTextInput {
                        objectName: "webDropPin"
                        visible: tabModel.requirePin
                        enabled: tabModel.editable
                        label: UiText.t("webDropPinLabel")
                        helper: UiText.t("webDropPinHelper")
                        obscure: true
                        showTooltip: UiText.t("showPin")
                        hideTooltip: UiText.t("hidePin")
                        text: tabModel.pin
                        onTextChanged: tabModel.pin = text
                    }
                    VekButton {
                        objectName: "webDropToggle"
                        expand: true
                        label: tabModel.toggleLabel
                        variant: tabModel.running ? VekButtonVariant.Danger : VekButtonVariant.Primary
                        loading: tabModel.busy
                        press: function() { tabModel.toggle() }
                    }
                }
            }
        }

        VekSectionHeader {
            visible: tabModel.running
            title: UiText.t("webDropScanHeading")
        }
        Column {
            objectName: "webDropLinkSection"
            visible: tabModel.running
            x: 12
            width: parent.width - 24
            spacing: 12
            QrCodeBox {
                objectName: "webDropQr"
                anchors.horizontalCenter: parent.horizontalCenter
                data: tabModel.link
            }
            VekText {
                objectName: "webDropLink"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: tabModel.link
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideNone
                textFormat: Text.PlainText
            }
            VekButton {
                objectName: "webDropCopyLink"
                anchors.horizontalCenter: parent.horizontalCenter
                label: UiText.t("copyLink")
                variant: VekButtonVariant.Secondary
                press: function() { tabModel.copyLink() }
            }
        }

        VekSectionHeader {
            visible: tabModel.hasActivity
            title: UiText.t("webDropActivityHeading")
        }
        VekGroup {
            objectName: "webDropActivity"
            visible: tabModel.hasActivity
            width: parent.width
            Repeater {
                model: tabModel.activity
                // Rows without an action, at full strength: a row without a tap would show as disabled.
                delegate: VekListItem {
                    id: activityRow
                    required property string line
                    objectName: "webDropActivityRow"
                    VekListTile {
                        title: activityRow.line
                        leading: VekIconBadge {
                            icon: "\u25CD"
                            size: 34
                        }
                    }
                }
            }
        }
    }
}
