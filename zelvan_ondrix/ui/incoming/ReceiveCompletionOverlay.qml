import QtQuick
import QtQuick.Layouts
import VektonUi
import ZelvanOndrix.Ui

// The card of a finished receive at the top centre of the window, above every tab. The shell lays it over
// the whole window with the coordinator and its open function; pointer events outside the card pass
// through. Each new notice shows as a new card for 5 s.
Item {
    id: root

    property alias coordinator: outcome.coordinator
    // function(path): opens a received file (the shell's openReceivedFile).
    property var openFile: null
    readonly property alias model: outcome

    objectName: "receiveCompletionOverlay"
    z: 1000

    function open(path) {
        if (!outcome.isRunnable(path)) {
            if (typeof root.openFile === "function")
                root.openFile(path)
            return
        }
        VekOverlays.showDialog(root, {
            title: UiText.t("runnableTitle"),
            message: UiText.t("runnableMessage"),
            actions: [{ label: UiText.t("cancel"), value: "cancel", tone: VekDialogTone.Normal },
                      { label: UiText.t("openAnyway"), value: "open", tone: VekDialogTone.Danger },
                      { label: UiText.t("showInFolder"), value: "reveal", tone: VekDialogTone.Primary }]
        }, function(value) {
            if (value === "reveal")
                outcome.revealInFolder(path)
            else if (value === "open" && typeof root.openFile === "function")
                root.openFile(path)
        })
    }

    ReceiveOutcomeModel {
        id: outcome
        onNoticeIdChanged: if (present) entrance.restart()
    }

    VekCard {
        id: card
        objectName: "receiveOutcomeCard"
        visible: outcome.present
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: Math.min(540, root.width - 24)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: outcome.title + ". " + outcome.detail

        RowLayout {
            width: parent.width
            spacing: 12
            VekIconBadge {
                id: badge
                objectName: "receiveOutcomeBadge"
                size: 44
                icon: outcome.completed ? "\u2714" : "\u2716"
                color: outcome.completed ? Vek.tokens.success : Vek.tokens.danger
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                VekText {
                    objectName: "receiveOutcomeTitle"
                    Layout.fillWidth: true
                    text: outcome.title
                    role: Vek.theme.titleSmall
                }
                VekText {
                    objectName: "receiveOutcomeDetail"
                    Layout.fillWidth: true
                    text: outcome.detail
                    role: Vek.theme.bodySmall
                    color: VekContext.tokens.textSecondary
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                }
                VekText {
                    objectName: "receiveOutcomeFile"
                    Layout.fillWidth: true
                    visible: outcome.fileName.length > 0
                    text: outcome.fileName
                    role: Vek.theme.bodySmall
                    maximumLineCount: 1
                }
            }
            VekButton {
                objectName: "receiveOutcomeOpen"
                visible: outcome.openPath.length > 0
                label: UiText.t("open")
                variant: VekButtonVariant.Secondary
                press: function() { root.open(outcome.openPath) }
            }
            VekIconAction {
                objectName: "receiveOutcomeDismiss"
                icon: "\u2715"
                tooltip: UiText.t("dismiss")
                press: function() { outcome.dismiss() }
            }
        }
    }

    // Every new notice enters as a new card: it fades in and slides down from just above its place.
    ParallelAnimation {
        id: entrance
        NumberAnimation { target: card; property: "opacity"; from: 0; to: 1; duration: VekMotion.duration(240) }
        NumberAnimation { target: card; property: "y"; from: 8 - 0.12 * card.height; to: 8
                          duration: VekMotion.duration(240); easing.type: Easing.OutBack }
        NumberAnimation { target: badge; property: "scale"; from: 0.72; to: 1
                          duration: VekMotion.duration(240); easing.type: Easing.OutBack }
    }
}
