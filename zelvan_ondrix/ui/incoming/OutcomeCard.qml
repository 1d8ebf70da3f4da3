import QtQuick
import QtQuick.Layouts
import VektonUi
import ZelvanOndrix.Ui

// The card of one finished receive: its badge, title, detail and first file, with Open when there is a
// saved file and a dismiss action.
VekCard {
    id: card

    property bool completed: false
    property string title
    property string detail
    property string fileName
    property string openPath
    // function(path)
    property var open: null
    property var dismiss: null
    readonly property alias badge: badge

    Accessible.role: Accessible.AlertMessage
    Accessible.name: title + ". " + detail

    RowLayout {
        width: parent.width
        spacing: 12
        VekIconBadge {
            id: badge
            objectName: "receiveOutcomeBadge"
            size: 44
            icon: card.completed ? "\u2714" : "\u2716"
            color: card.completed ? Vek.tokens.success : Vek.tokens.danger
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            VekText {
                objectName: "receiveOutcomeTitle"
                Layout.fillWidth: true
                text: card.title
                role: Vek.theme.titleSmall
            }
            VekText {
                objectName: "receiveOutcomeDetail"
                Layout.fillWidth: true
                text: card.detail
                role: Vek.theme.bodySmall
                color: VekContext.tokens.textSecondary
                wrapMode: Text.Wrap
                maximumLineCount: 3
            }
            VekText {
                objectName: "receiveOutcomeFile"
                Layout.fillWidth: true
                visible: card.fileName.length > 0
                text: card.fileName
                role: Vek.theme.bodySmall
                maximumLineCount: 1
            }
        }
        VekButton {
            objectName: "receiveOutcomeOpen"
            visible: card.openPath.length > 0
            label: UiText.t("open")
            variant: VekButtonVariant.Secondary
            press: typeof card.open === "function" ? function() { card.open(card.openPath) } : null
        }
        VekIconAction {
            objectName: "receiveOutcomeDismiss"
            icon: "\u2715"
            tooltip: UiText.t("dismiss")
            press: card.dismiss
        }
    }
}
