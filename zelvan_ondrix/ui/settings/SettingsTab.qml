import QtQuick
import VektonUi
import Zelvan.Appearance
import Zelvan.Feedback
import Zelvan.Pages
import Zelvan.Update
import ZelvanOndrix.Ui

// The Settings tab: the transfer settings, the own fingerprint, the trusted devices, and the ways to the
// agent settings, the appearance page, the feedback pages and "About & Updates". It keeps nothing of its
// own: every row shows the view-model and hands the user's change back to it.
VekPage {
    id: root

    property alias coordinator: settings.coordinator
    // The ZelvanAppearanceController that the appearance page works on.
    property QtObject appearance: null
    readonly property alias model: settings

    objectName: "settingsTab"
    title: UiText.t("settingsTitle")
    maxWidth: 680
    bottomPadding: 32

    // Every page this tab leads to is pushed over the window here.
    function openPage(page, properties) {
        return ZelvanNavigator.push(root, page, properties, null)
    }
    function promptName() {
        VekOverlays.showPrompt(root, {
            objectName: "namePrompt",
            title: UiText.t("deviceName"),
            fields: [{ label: UiText.t("nameLabel"), initial: settings.deviceName }],
            confirmLabel: UiText.t("save"),
            cancelLabel: UiText.t("cancel"),
            validate: function(values) { return settings.checkName(values[0]) }
        }, function(values, answered) {
            if (answered)
                settings.saveName(values[0])
        })
    }
    // `enabling`: the PIN is asked for on the way to turning the requirement on.
    function promptPin(enabling) {
        VekOverlays.showPrompt(root, {
            objectName: "pinPrompt",
            title: UiText.t("receivePin"),
            fields: [{ label: "PIN", obscure: true, initial: settings.currentPin(),
                       showTooltip: UiText.t("showPin"), hideTooltip: UiText.t("hidePin") }],
            confirmLabel: UiText.t("save"),
            cancelLabel: UiText.t("cancel"),
            validate: function(values) { return settings.checkPin(values[0]) }
        }, function(values, answered) {
            if (answered)
                settings.savePin(values[0], enabling)
        })
    }

    SettingsTabModel {
        id: settings
        onToast: function(message) { VekToast.show(root, message) }
        onPinPromptRequested: function(enabling) { root.promptPin(enabling) }
    }

    VekSectionHeader { title: UiText.t("agentAccess") }
    VekGroup {
        width: parent.width
        AgentSettingsEntry { language: settings.language }
    }

    VekSectionHeader { title: UiText.t("deviceSection") }
    VekGroup {
        width: parent.width
        VekNavRow {
            objectName: "deviceNameRow"
            icon: "\u270E"
            title: UiText.t("deviceName")
            value: settings.deviceName
            tap: function() { root.promptName() }
        }
        VekNavRow {
            objectName: "saveFolderRow"
            icon: "\u25A4"
            title: UiText.t("saveFolder")
            subtitle: settings.saveFolder
            tap: function() { settings.pickSaveFolder() }
        }
        VekSelectRow {
            objectName: "autoAcceptRow"
            icon: "\u2696"
            title: UiText.t("autoAcceptPolicy")
            cancelLabel: UiText.t("cancel")
            options: settings.autoAcceptOptions
            value: settings.autoAcceptMode
            change: function(mode) { settings.setAutoAcceptMode(mode) }
        }
        VekSwitchRow {
            objectName: "requirePinRow"
            Accessible.name: title
            icon: "\u2731"
            title: UiText.t("requirePin")
            value: settings.requirePin
            change: function(on) { settings.setRequirePin(on) }
        }
        VekNavRow {
            objectName: "pinRow"
            visible: settings.requirePin
            icon: "\u2116"
            title: UiText.t("pinCode")
            value: "\u2022\u2022\u2022\u2022"
            tap: function() { root.promptPin(false) }
        }
        VekSwitchRow {
            objectName: "localSendCompatRow"
            Accessible.name: title
            icon: "\u21C4"
            title: UiText.t("localSendCompat")
            value: settings.localSendCompat
            change: function(on) { settings.setLocalSendCompat(on) }
        }
        VekNavRow {
            objectName: "fingerprintRow"
            icon: "\u25CE"
            title: UiText.t("tlsFingerprint")
            value: settings.fingerprint
            tap: settings.canCopyFingerprint ? function() { settings.copyFingerprint() } : null
        }
    }

    VekSectionHeader { title: UiText.t("trustedSection") }
    VekEmptyState {
        objectName: "noTrustedDevices"
        visible: settings.trusted.count === 0
        width: parent.width
        height: visible ? naturalHeight : 0
        icon: "\u2714"
        title: UiText.t("noTrustedTitle")
        message: UiText.t("noTrustedMessage")
    }
    VekGroup {
        width: parent.width
        visible: settings.trusted.count > 0
        // One row: the group draws no dividers inside it, the rows draw their own.
        Column {
            width: parent.width
            Repeater {
                model: settings.trusted
                delegate: VekNavRow {
                    required property int index
                    required property string key
                    required title
                    required subtitle
                    objectName: "trustedDeviceRow"
                    icon: "\u2714"
                    value: UiText.t("remove")
                    tap: function() { settings.removeTrusted(key) }
                    VekDivider {
                        x: 72
                        width: parent.width - 88
                        visible: index > 0
                    }
                }
            }
        }
    }

    VekSectionHeader { title: UiText.t("appSection") }
    VekGroup {
        width: parent.width
        VekNavRow {
            objectName: "appearanceRow"
            icon: "\u25D0"
            title: UiText.t("appearance")
            tap: function() { root.openPage(appearancePage, { controller: root.appearance }) }
        }
        ZelvanFeedbackNavRow {
            config: settings.feedbackConfig
        }
        ZelvanUpdateNavRow {
            title: UiText.t("aboutUpdates")
            config: settings.updateConfig
        }
    }

    Component {
        id: appearancePage
        Item {
            id: page
            property var route: null
            property QtObject controller
            anchors.fill: parent
            ZelvanAppearancePage {
                anchors.fill: parent
                controller: page.controller
                title: UiText.t("appearance")
                back: function() { page.route.close() }
            }
        }
    }
}
