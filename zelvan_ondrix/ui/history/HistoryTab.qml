import QtQuick
import VektonUi
import ZelvanOndrix.Ui

// The History tab: transfers in progress as cards, the finished ones as rows with their actions, and an
// empty state that leads to the Transfer tab. Placed by the shell page with the coordinator and a
// `startTransfer` function that selects the Transfer tab.
Item {
    id: root

    property alias coordinator: tabModel.coordinator
    readonly property alias model: tabModel

    property var startTransfer: null

    objectName: "historyTab"

    HistoryTabModel {
        id: tabModel
        onToast: message => VekToast.show(root, message)
        onRunnableOpenAsked: recordId => VekOverlays.showDialog(root, tabModel.runnableDialog(),
            function(value, answered) { if (answered) tabModel.act(recordId, value) })
    }

    function showRecordActions(recordId) {
        VekOverlays.showActionSheet(root, tabModel.recordSheet(recordId), function(value, answered) {
            if (answered)
                tabModel.act(recordId, value)
        })
    }

    VekPage {
        id: page
        anchors.fill: parent
        title: UiText.t("historyTitle")
        maxWidth: 680
        topPadding: 8
        bottomPadding: 32
        actions: [
            VekIconAction {
                objectName: "historyClear"
                icon: "\u232B"
                tooltip: UiText.t("historyClear")
                press: tabModel.hasHistory ? function() { tabModel.clearHistory() } : null
            }
        ]

        Column {
            id: active
            objectName: "historyActive"
            width: parent.width
            visible: tabModel.hasActive
            spacing: 12
            VekSectionHeader { title: UiText.t("activeSection") }
            Repeater {
                model: tabModel.transfers
                delegate: Item {
                    id: slot
                    required property var model
                    width: active.width
                    height: card.height
                    ActiveTransferCard {
                        id: card
                        x: 12
                        width: parent.width - 24
                        incoming: slot.model.incoming
                        title: slot.model.title
                        subtitle: slot.model.subtitle
                        fileName: slot.model.fileName
                        progress: slot.model.progress
                        amount: slot.model.amount
                        rate: slot.model.rate
                        bytes: slot.model.bytes
                        curveKey: slot.model.curveKey
                        curveLabel: slot.model.curveLabel
                        sessionId: slot.model.sessionId
                        cancel: function(id) { tabModel.transfers.cancel(id) }
                    }
                }
            }
            Item { width: parent.width; height: 4 }
        }

        VekGroup {
            objectName: "historyRecords"
            visible: tabModel.hasHistory
            width: parent.width
            Repeater {
                model: tabModel.records
                delegate: VekNavRow {
                    id: row
                    required property string recordId
                    required property string recordIcon
                    required property string recordTitle
                    required property string recordSubtitle
                    required property bool succeeded
                    required property string statusLabel
                    required property string statusIcon
                    objectName: "historyRow"
                    icon: recordIcon
                    title: recordTitle
                    subtitle: recordSubtitle
                    tap: function() { root.showRecordActions(row.recordId) }
                    trailing: Component {
                        VekTag {
                            objectName: "historyRowStatus"
                            label: row.statusLabel
                            icon: row.statusIcon
                            color: row.succeeded ? VekContext.tokens.success : VekContext.tokens.danger
                        }
                    }
                }
            }
        }

        VekEmptyState {
            objectName: "historyEmpty"
            visible: !tabModel.hasHistory
            width: parent.width
            height: Math.max(360, page.height - 56 - (active.visible ? active.height : 0))
            icon: "\u25F4"
            title: UiText.t("historyEmptyTitle")
            message: UiText.t("historyEmptyMessage")
            action: VekButton {
                objectName: "historyStartTransfer"
                label: UiText.t("historyStartTransfer")
                press: typeof root.startTransfer === "function" ? function() { root.startTransfer() } : null
            }
        }
    }
}
