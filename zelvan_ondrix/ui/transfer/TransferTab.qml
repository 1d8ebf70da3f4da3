import QtQuick
import QtQuick.Layouts
import VektonUi
import ZelvanOndrix.Ui

// The Transfer tab: the own device, the running transfers, what is staged for sending, and the nearby
// devices. Made by the shell with the coordinator; everything shown comes from the view-model.
VekPage {
    id: root

    property alias coordinator: tab.coordinator
    // Files are being dragged over the window.
    property bool dragging: false
    // function(): selects the Web Drop tab.
    property var openWebDrop: null
    readonly property alias model: tab

    objectName: "transferTab"
    title: UiText.t("appTitle")
    maxWidth: 680
    bottomPadding: 32

    function toast(message) {
        VekToast.show(root, message)
    }
    function promptText(thenSendTo) {
        VekOverlays.showPrompt(root, {
            title: UiText.t("sendTextTitle"),
            fields: [{ label: UiText.t("textLabel"), hint: UiText.t("textHint") }],
            confirmLabel: UiText.t("add"),
            cancelLabel: UiText.t("cancel"),
            validate: function(values) { return tab.checkText(values[0]) }
        }, function(values, answered) {
            if (answered)
                tab.stageText(values[0], thenSendTo)
        })
    }
    function promptAddress() {
        VekOverlays.showPrompt(root, {
            title: UiText.t("connectByIpAction"),
            fields: [{ label: UiText.t("ipOrLink"), hint: "192.168.1.20:53317" }],
            confirmLabel: UiText.t("connect"),
            cancelLabel: UiText.t("cancel")
        }, function(values, answered) {
            if (answered)
                tab.connectTo(values[0])
        })
    }
    function showOwnQr() {
        if (!tab.online)
            return
        VekOverlays.showSheet(root, { body: ownQrBody, barrierDismissible: true, scrollable: true }, null)
    }

    TransferTabModel {
        id: tab
        onToast: function(message) { root.toast(message) }
        onPeerActionsRequested: function(key, alias, trusted) {
            VekOverlays.showActionSheet(root, {
                title: alias,
                cancelLabel: UiText.t("cancel"),
                actions: [{ value: "files", label: UiText.t("sendFilesAction") },
                          { value: "clipboard", label: UiText.t("sendClipboardAction") },
                          { value: "text", label: UiText.t("sendTextAction") },
                          { value: "trust", label: UiText.t(trusted ? "untrustAction" : "trustAction") }]
            }, function(value, answered) {
                if (answered)
                    tab.peerAction(key, value)
            })
        }
        onTextPromptRequested: function(thenSendTo) { root.promptText(thenSendTo) }
        onWebDropLinkFound: function(link) {
            VekOverlays.showDialog(root, {
                title: UiText.t("webDropLink"),
                message: link,
                actions: [{ label: UiText.t("copyLink"), value: "copy", tone: VekDialogTone.Primary },
                          { label: UiText.t("close"), value: "close", tone: VekDialogTone.Normal }]
            }, function(value) {
                if (value === "copy")
                    tab.copyText(link)
            })
        }
    }
    Connections {
        target: tab.sending
        function onPinRequested(key, alias) {
            VekOverlays.showPrompt(root, {
                title: UiText.t("pinRequired"),
                fields: [{ label: "PIN", hint: UiText.t("pinHint"), obscure: true }],
                confirmLabel: UiText.t("retry"),
                cancelLabel: UiText.t("cancel")
            }, function(values, answered) {
                if (answered)
                    tab.sending.sendToPeer(key, values[0].trim())
            })
        }
    }

    actions: [
        VekIconAction {
            objectName: "scanQrAction"
            icon: "\u2B1A"
            tooltip: UiText.t("scanQrAction")
            press: function() { tab.scanQr() }
        },
        VekIconAction {
            objectName: "connectByIpAction"
            icon: "\u2328"
            tooltip: UiText.t("connectByIpAction")
            press: function() { root.promptAddress() }
        },
        VekIconAction {
            objectName: "myQrAction"
            icon: "\u25A6"
            tooltip: UiText.t("myQrAction")
            press: tab.online ? function() { root.showOwnQr() } : null
        },
        VekIconAction {
            objectName: "refreshAction"
            icon: "\u21BB"
            tooltip: UiText.t("refreshAction")
            press: function() { tab.refreshDiscovery() }
        }
    ]

    Item { width: parent.width; height: 8 }
    Item {
        width: parent.width
        height: ownDevice.height
        Column {
            id: ownDevice
            x: 12
            width: parent.width - 24
            spacing: 10
            VekHeroHeader {
                objectName: "ownDevice"
                width: parent.width
                icon: "\u2197"
                title: tab.title
                subtitle: tab.subtitle
            }
            Flow {
                width: parent.width
                spacing: 8
                VekTag { objectName: "tlsTag"; icon: "\u2713"; label: UiText.t("tlsTag") }
                VekTag { objectName: "fingerprintTag"; label: tab.fingerprintTag }
                VekTag { objectName: "autoAcceptTag"; label: tab.autoAcceptTag }
            }
        }
    }
    Item {
        width: parent.width
        height: visible ? banner.height + 12 : 0
        visible: root.dragging
        VekBanner {
            id: banner
            objectName: "dropBanner"
            x: 12
            y: 12
            width: parent.width - 24
            tone: VekTone.Info
            icon: "\u21E9"
            message: UiText.t("dropBanner")
        }
    }

    VekSectionHeader {
        visible: tab.transfers.count > 0
        height: visible ? implicitHeight : 0
        title: UiText.t("activeSection")
    }
    Column {
        x: 12
        width: parent.width - 24
        spacing: 10
        Repeater {
            model: tab.transfers
            delegate: Loader {
                id: card
                required property var model
                width: parent.width
                // Made over several frames, so that a card appearing mid-transfer never holds the loop up.
                asynchronous: true
                sourceComponent: model.batch ? batchCard : sessionCard
            }
        }
    }
    Component {
        id: sessionCard
        ActiveTransferCard {
            readonly property var row: parent ? parent.model : null
            incoming: row?.incoming ?? false
            title: row?.title ?? ""
            subtitle: row?.subtitle ?? ""
            fileName: row?.fileName ?? ""
            progress: row?.progress ?? 0
            amount: row?.amount ?? ""
            rate: row?.rate ?? ""
            bytes: row?.bytes ?? 0
            curveKey: row?.curveKey ?? ""
            curveLabel: row?.curveLabel ?? ""
            sessionId: row?.sessionId ?? ""
            cancel: function(id) { tab.transfers.cancel(id) }
        }
    }
    Component {
        id: batchCard
        MultiTargetSendCard {
            readonly property var row: parent ? parent.model : null
            title: row?.title ?? ""
            subtitle: row?.subtitle ?? ""
            progress: row?.progress ?? 0
            amount: row?.amount ?? ""
            rate: row?.rate ?? ""
            bytes: row?.bytes ?? 0
            curveKey: row?.curveKey ?? ""
            curveLabel: row?.curveLabel ?? ""
            targets: row?.targets ?? []
            cancel: function(id) { tab.transfers.cancel(id) }
        }
    }

    VekSectionHeader { title: UiText.t("readySection") }
    Item {
        width: parent.width
        height: stagingCard.height
        VekCard {
            id: stagingCard
            objectName: "stagingCard"
            x: 12
            width: parent.width - 24
            Column {
                width: parent.width
                spacing: 12
                Flow {
                    width: parent.width
                    spacing: 8
                    VekButton {
                        objectName: "chooseFiles"
                        icon: "\u2750"
                        label: UiText.t("chooseFiles")
                        press: function() { tab.pickFiles() }
                    }
                    VekButton {
                        objectName: "chooseFolder"
                        icon: "\u25A4"
                        label: UiText.t("chooseFolder")
                        variant: VekButtonVariant.Secondary
                        press: function() { tab.pickFolder() }
                    }
                    VekButton {
                        objectName: "stageClipboard"
                        icon: "\u2702"
                        label: UiText.t("clipboard")
                        variant: VekButtonVariant.Secondary
                        press: function() { tab.stageClipboard() }
                    }
                    VekButton {
                        objectName: "stageText"
                        icon: "\u270E"
                        label: UiText.t("text")
                        variant: VekButtonVariant.Secondary
                        press: function() { root.promptText("") }
                    }
                }
                VekBanner {
                    objectName: "nothingStaged"
                    width: parent.width
                    visible: !tab.hasStaged
                    tone: VekTone.Info
                    icon: "\u21EA"
                    message: UiText.t("nothingStaged")
                }
                RowLayout {
                    width: parent.width
                    visible: tab.hasStaged
                    VekText {
                        objectName: "stagedSummary"
                        Layout.fillWidth: true
                        text: tab.stagedSummary
                        role: Vek.theme.titleSmall
                    }
                    VekButton {
                        objectName: "clearStaged"
                        label: UiText.t("clear")
                        variant: VekButtonVariant.Plain
                        press: function() { tab.clearStaged() }
                    }
                }
                Repeater {
                    model: tab.staged
                    delegate: RowLayout {
                        id: item
                        required property string key
                        required property string icon
                        required property string name
                        required property string size
                        objectName: "stagedItem"
                        width: parent.width
                        spacing: 8
                        VekIcon { icon: item.icon; size: 16 }
                        // One line each, centred on the icon.
                        VekText {
                            Layout.fillWidth: true
                            text: item.name
                            lineHeight: 1.0
                            maximumLineCount: 1
                        }
                        VekText {
                            text: item.size
                            lineHeight: 1.0
                            color: VekContext.tokens.textSecondary
                        }
                        VekIconAction {
                            objectName: "removeStaged"
                            icon: "\u2715"
                            iconSize: 18
                            tooltip: UiText.t("remove")
                            press: function() { tab.removeStaged(item.key) }
                        }
                    }
                }
                VekText {
                    objectName: "moreStaged"
                    visible: tab.moreStaged.length > 0
                    text: tab.moreStaged
                    color: VekContext.tokens.textSecondary
                }
                VekText {
                    objectName: "stagingHint"
                    width: parent.width
                    visible: tab.hasStaged
                    text: tab.stagingHint
                    role: Vek.theme.bodySmall
                    color: VekContext.tokens.textSecondary
                    wrapMode: Text.Wrap
                }
            }
        }
    }

    VekSectionHeader { title: UiText.t("nearbySection") }
    Item {
        width: parent.width
        height: visible ? multiCard.height + 12 : 0
        visible: tab.hasStaged
        VekCard {
            id: multiCard
            objectName: "multiSelectCard"
            x: 12
            width: parent.width - 24
            Column {
                width: parent.width
                spacing: 10
                VekText {
                    text: UiText.t("multiTitle")
                    role: Vek.theme.titleMedium
                }
                VekText {
                    objectName: "selectionLine"
                    width: parent.width
                    text: tab.sending.selectionLine
                    color: VekContext.tokens.textSecondary
                    wrapMode: Text.Wrap
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    VekButton {
                        objectName: "toggleMultiSelect"
                        icon: tab.sending.multiSelect ? "\u2715" : "\u2611"
                        label: UiText.t(tab.sending.multiSelect ? "exitMultiSelect" : "selectDevices")
                        variant: VekButtonVariant.Secondary
                        press: function() { tab.sending.toggleMultiSelect() }
                    }
                    VekButton {
                        objectName: "sendParallel"
                        visible: tab.sending.multiSelect
                        icon: "\u2197"
                        label: tab.sending.sendParallelLabel
                        press: tab.sending.selectedCount > 0 ? function() { tab.sending.sendToSelected() } : null
                    }
                }
            }
        }
    }
    // Nobody found yet: what to do about it, with the other ways to reach a device.
    Column {
        objectName: "noPeers"
        visible: tab.peers.count === 0
        x: 32
        width: parent.width - 64
        height: visible ? implicitHeight : 0
        topPadding: 16
        bottomPadding: 16
        spacing: 10
        VekIconBadge {
            anchors.horizontalCenter: parent.horizontalCenter
            icon: "\u25CE"
            size: 64
        }
        VekText {
            width: parent.width
            text: UiText.t("noPeersTitle")
            role: Vek.theme.titleMedium
            horizontalAlignment: Text.AlignHCenter
        }
        VekText {
            width: parent.width
            text: UiText.t("noPeersMessage")
            color: VekContext.tokens.textSecondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
        // As wide as the buttons need, centred under the text; they wrap when the page is narrower.
        Flow {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(parent.width, rescan.implicitWidth + emptyScanQr.implicitWidth
                                          + emptyManualIp.implicitWidth + emptyWebDrop.implicitWidth + 3 * spacing)
            spacing: 8
            VekButton {
                id: rescan
                objectName: "rescan"
                label: UiText.t("rescan")
                press: function() { tab.refreshDiscovery() }
            }
            VekButton {
                id: emptyScanQr
                objectName: "emptyScanQr"
                label: UiText.t("scanQr")
                variant: VekButtonVariant.Secondary
                press: function() { tab.scanQr() }
            }
            VekButton {
                id: emptyManualIp
                objectName: "emptyManualIp"
                label: UiText.t("manualIp")
                variant: VekButtonVariant.Secondary
                press: function() { root.promptAddress() }
            }
            VekButton {
                id: emptyWebDrop
                objectName: "emptyWebDrop"
                label: UiText.t("webDrop")
                variant: VekButtonVariant.Secondary
                press: typeof root.openWebDrop === "function" ? function() { root.openWebDrop() } : null
            }
        }
    }
    VekGroup {
        objectName: "peerGroup"
        visible: tab.peers.count > 0
        width: parent.width
        Repeater {
            model: tab.peers
            delegate: VekNavRow {
                id: peer
                required property string key
                required property string alias
                required subtitle
                required icon
                required property bool trusted
                required property string kind
                required property bool https
                required property var selected
                required property bool busy
                objectName: "peerRow"
                title: alias
                tap: function() { tab.tapPeer(peer.key) }
                trailing: Row {
                    spacing: 6
                    VekTag {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: peer.trusted
                        label: UiText.t("trusted")
                    }
                    VekTag {
                        anchors.verticalCenter: parent.verticalCenter
                        label: peer.kind
                        icon: peer.https ? "\u2713" : ""
                    }
                    VekSpinner {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: peer.busy
                        size: 18
                    }
                    VekIcon {
                        objectName: "selectionMark"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: peer.selected !== undefined && peer.selected !== null
                        icon: peer.selected ? "\u25C9" : "\u25CB"
                        size: 22
                        color: peer.selected ? Vek.scheme.primary : VekContext.tokens.textSecondary
                    }
                }
            }
        }
    }

    Component {
        id: ownQrBody
        Column {
            width: parent ? parent.width : 400
            spacing: 10
            bottomPadding: 24
            QrCodeBox {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(260, parent.width - 40)
                data: tab.pairingLink
            }
            VekText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: tab.ownAddress
                role: Vek.theme.titleMedium
            }
            VekText {
                x: 20
                width: parent.width - 40
                text: tab.ownFingerprintLine
                role: Vek.theme.bodySmall
                color: VekContext.tokens.textSecondary
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAnywhere
            }
        }
    }
}
