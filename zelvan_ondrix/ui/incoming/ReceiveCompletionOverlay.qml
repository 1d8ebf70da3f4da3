import QtQuick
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
        onNoticeIdChanged: {
            if (Object.keys(outcome.leaving).length > 0)
                exit.restart()
            if (outcome.present)
                entrance.restart()
        }
    }

    OutcomeCard {
        id: card
        objectName: "receiveOutcomeCard"
        visible: outcome.present
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        width: Math.min(540, root.width - 24)
        completed: outcome.completed
        title: outcome.title
        detail: outcome.detail
        fileName: outcome.fileName
        openPath: outcome.openPath
        open: root.open
        dismiss: function() { outcome.dismiss() }
    }
    // The card that a new notice, the timer or the dismiss action took away, on its way out beneath the new
    // one.
    OutcomeCard {
        id: leavingCard
        objectName: "receiveOutcomeLeaving"
        visible: exit.running
        enabled: false
        z: -1
        anchors.horizontalCenter: parent.horizontalCenter
        width: card.width
        completed: outcome.leaving.completed || false
        title: outcome.leaving.title || ""
        detail: outcome.leaving.detail || ""
        fileName: outcome.leaving.fileName || ""
        openPath: outcome.leaving.openPath || ""
        // Given only so that its buttons keep the look they had; being disabled, it calls neither.
        open: card.open
        dismiss: card.dismiss
    }

    // Every new notice enters as a new card: it fades in and slides down from just above its place.
    ParallelAnimation {
        id: entrance
        NumberAnimation { target: card; property: "opacity"; from: 0; to: 1; duration: VekMotion.duration(240) }
        NumberAnimation { target: card; property: "y"; from: 8 - 0.12 * card.height; to: 8
                          duration: VekMotion.duration(240); easing.type: Easing.OutBack }
        NumberAnimation { target: card.badge; property: "scale"; from: 0.72; to: 1
                          duration: VekMotion.duration(240); easing.type: Easing.OutBack }
    }
    // The card it replaces leaves the way the new one came, fading and rising, with the toolkit's ease-in.
    ParallelAnimation {
        id: exit
        NumberAnimation { target: leavingCard; property: "opacity"; from: 1; to: 0; duration: VekMotion.duration(240)
                          easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 1, 1, 1, 1] }
        NumberAnimation { target: leavingCard; property: "y"; from: 8; to: 8 - 0.12 * leavingCard.height
                          duration: VekMotion.duration(240)
                          easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 1, 1, 1, 1] }
    }
}
