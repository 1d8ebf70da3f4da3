import QtQuick
import QtQuick.Layouts
import VektonUi
import ZelvanOndrix.Ui

// One running transfer, sent or received: who, which file, how far, how fast, and cancel.
VekCard {
    id: root


    property bool incoming
    property string title
    property string subtitle
    property string fileName
    property double progress
    property string amount
    property string rate
    property double bytes
    property string curveKey
    property string curveLabel
    property string sessionId
    property var cancel: null

    objectName: "activeTransferCard"

    ColumnLayout {
        width: parent.width
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            VekIconBadge {
                icon: root.incoming ? "\u2199" : "\u2197"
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
                    Layout.fillWidth: true
                    text: root.subtitle
                    role: Vek.theme.bodySmall
                    color: VekContext.tokens.textSecondary
                    maximumLineCount: 1
                }
            }
            VekButton {
                objectName: "transferCancel"
                label: UiText.t("cancel")
                variant: VekButtonVariant.Danger
                press: function() { root.cancel(root.sessionId) }
            }
        }
        VekText {
            Layout.fillWidth: true
            text: root.fileName
            maximumLineCount: 1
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
    }
}
