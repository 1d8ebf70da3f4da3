import QtQuick
import QtQuick.Layouts
import VektonUi
import ZelvanOndrix.Ui

// The content of the incoming-request sheet: who sends what, and the three answers. It answers the
// request it shows (by id) and closes itself when that request stops waiting.
ColumnLayout {
    id: root

    // `sheet` is the kit's sheet around this content.
    property alias coordinator: request.coordinator
    property alias requestId: request.requestId

    function answer(accept, trust) {
        if (accept)
            VekHaptics.confirm()
        else
            VekHaptics.warn()
        // Closed first, so that the change the answer causes finds the sheet already closing.
        sheet.finish(accept ? (trust ? "acceptTrust" : "accept") : "decline")
        request.respond(accept, trust)
    }

    objectName: "incomingRequestSheet"
    width: parent ? parent.width : 400
    spacing: 12

    IncomingRequestModel {
        id: request
        onPendingChanged: if (!pending && sheet.opened) sheet.close()
    }

    RowLayout {
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        spacing: 14
        VekIconBadge {
            id: badge
            icon: "\u2199"
            size: 52
            property real entrance: VekMotion.duration(240) > 0 ? 0.78 : 1
            scale: entrance
            opacity: Math.min(1, entrance)
            NumberAnimation on entrance {
                running: VekMotion.duration(240) > 0
                to: 1
                duration: VekMotion.duration(240)
                easing.type: Easing.OutBack
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            VekText {
                objectName: "incomingAlias"
                Layout.fillWidth: true
                text: request.alias
                role: Vek.theme.titleLarge
            }
            VekText {
                Layout.fillWidth: true
                text: request.device
                role: Vek.theme.bodySmall
                color: VekContext.tokens.textSecondary
            }
        }
        VekTag {
            objectName: "incomingFingerprint"
            icon: "\u2713"
            label: request.fingerprint
        }
    }
    VekText {
        objectName: "incomingSummary"
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        text: request.summary
        role: Vek.theme.titleMedium
    }
    VekText {
        objectName: "incomingPreview"
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        visible: request.preview.length > 0
        text: request.preview
        wrapMode: Text.Wrap
        maximumLineCount: 4
    }
    Repeater {
        model: request.files
        delegate: RowLayout {
            required property var modelData
            objectName: "incomingFileRow"
            Layout.fillWidth: true
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            spacing: 8
            VekIcon {
                icon: modelData.icon
                size: 16
            }
            VekText {
                Layout.fillWidth: true
                text: modelData.text
                lineHeight: 1.0
                maximumLineCount: 1
            }
        }
    }
    VekText {
        objectName: "incomingMoreFiles"
        Layout.leftMargin: 20
        visible: request.moreFiles.length > 0
        text: request.moreFiles
        color: VekContext.tokens.textSecondary
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 20
        Layout.rightMargin: 20
        Layout.topMargin: 4
        Layout.bottomMargin: 20
        spacing: 10
        VekButton {
            objectName: "incomingAccept"
            Layout.fillWidth: true
            focus: true
            label: UiText.t("accept")
            press: function() { root.answer(true, false) }
        }
        VekButton {
            objectName: "incomingAcceptTrust"
            Layout.fillWidth: true
            label: UiText.t("acceptTrust")
            variant: VekButtonVariant.Secondary
            press: function() { root.answer(true, true) }
        }
        VekButton {
            objectName: "incomingDecline"
            Layout.fillWidth: true
            label: UiText.t("decline")
            variant: VekButtonVariant.Danger
            press: function() { root.answer(false, false) }
        }
    }
}
