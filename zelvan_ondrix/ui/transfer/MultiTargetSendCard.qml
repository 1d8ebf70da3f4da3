import QtQuick
import QtQuick.Layouts
import VektonUi
import ZelvanOndrix.Ui

// One send to several devices: the batch's progress and speed, then one row per target.
VekCard {
    id: root

    property string title
    property string subtitle
    property double progress
    property string amount
    property string rate
    property double bytes
    property string curveKey
    property string curveLabel
    property var targets
    property var cancel: null

    objectName: "multiTargetSendCard"

    ColumnLayout {
        width: parent.width
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            VekIconBadge {
                icon: "\u21C9"
                size: 44
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                VekText {
                    Layout.fillWidth: true
                    text: root.title
                    role: Vek.theme.titleMedium
                }
                VekText {
                    objectName: "batchSubtitle"
                    Layout.fillWidth: true
                    text: root.subtitle
                    role: Vek.theme.bodySmall
                    color: VekContext.tokens.textSecondary
                }
            }
        }
        VekProgress {
            Layout.fillWidth: true
            value: root.progress
        }
        RowLayout {
            Layout.fillWidth: true
            VekText {
                Layout.fillWidth: true
                text: root.amount
                role: Vek.theme.bodySmall
            }
            VekText {
                text: root.rate
                role: Vek.theme.bodySmall
                color: VekContext.tokens.textSecondary
            }
        }
        SpeedCurve {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            sessionKey: root.curveKey
            value: root.bytes
            label: root.curveLabel
        }
        Repeater {
            model: root.targets
            delegate: ColumnLayout {
                id: target
                required property bool empty
                required property string alias
                required property string line
                required property bool error
                required property string percent
                required property double progress
                required property bool cancellable
                required property string sessionId
                objectName: "batchTarget"
                Layout.fillWidth: true
                Layout.topMargin: 4
                visible: !empty
                spacing: 6
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        VekText {
                            Layout.fillWidth: true
                            text: target.alias
                            role: Vek.theme.titleSmall
                            maximumLineCount: 1
                        }
                        VekText {
                            objectName: "batchTargetLine"
                            Layout.fillWidth: true
                            text: target.line
                            role: Vek.theme.bodySmall
                            color: target.error ? Vek.tokens.danger : VekContext.tokens.textSecondary
                            wrapMode: Text.Wrap
                            maximumLineCount: target.error ? 3 : 1
                        }
                    }
                    VekText {
                        text: target.percent
                        role: Vek.theme.bodySmall
                    }
                    VekButton {
                        objectName: "batchTargetCancel"
                        visible: target.cancellable
                        label: UiText.t("cancel")
                        variant: VekButtonVariant.Danger
                        press: function() { root.cancel(target.sessionId) }
                    }
                }
                VekProgress {
                    Layout.fillWidth: true
                    value: target.progress
                }
            }
        }
    }
}
