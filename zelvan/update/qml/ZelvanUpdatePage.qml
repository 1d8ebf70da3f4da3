import QtQuick
import VektonUi
import Zelvan.Update

// "About & Updates": the application's name, version and tagline, and the outcome of the release check.
VekPage {
    id: page

    property var route: null
    property var config
    readonly property ZelvanUpdatePageModel model: ZelvanUpdatePageModel { config: page.config }
    readonly property var strings: model.strings

    objectName: "zelvanUpdatePage"
    anchors.fill: parent
    title: strings.title
    back: route ? function() { page.route.close() } : null
    maxWidth: 680
    topPadding: 12
    bottomPadding: 24

    Column {
        x: 12
        width: parent.width - 24
        spacing: 12

        VekCard {
            objectName: "zelvanUpdateAbout"
            Column {
                width: parent.width
                spacing: 12
                Row {
                    width: parent.width
                    spacing: 14
                    VekAvatar {
                        name: page.config.appName
                        seed: 9
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 48 - parent.spacing
                        spacing: 4
                        VekText {
                            width: parent.width
                            text: page.config.appName
                            role: Vek.theme.titleMedium
                        }
                        Row {
                            spacing: 8
                            VekText {
                                anchors.verticalCenter: parent.verticalCenter
                                text: page.model.currentVersionLabel
                                role: Vek.theme.bodySmall
                                color: VekContext.tokens.textSecondary
                            }
                            VekTag {
                                objectName: "zelvanUpdateNewTag"
                                anchors.verticalCenter: parent.verticalCenter
                                visible: page.model.releaseTag.length > 0
                                label: page.model.releaseTag
                                icon: "\u2191"
                            }
                        }
                    }
                }
                VekText {
                    width: parent.width
                    text: page.config.tagline
                    color: VekContext.tokens.textSecondary
                    wrapMode: Text.Wrap
                    elide: Text.ElideNone
                }
            }
        }

        VekCard {
            objectName: "zelvanUpdateStage"
            Column {
                width: parent.width

                Column {
                    objectName: "zelvanUpdateChecking"
                    visible: page.model.stage === ZelvanUpdatePageModel.Checking
                    width: parent.width
                    spacing: 12
                    VekProgress {}
                    VekText {
                        width: parent.width
                        text: page.strings.checking
                        color: VekContext.tokens.textSecondary
                    }
                }

                Row {
                    objectName: "zelvanUpdateLatest"
                    visible: page.model.stage === ZelvanUpdatePageModel.Latest
                    width: parent.width
                    spacing: 8
                    VekIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        icon: "\u2714"
                        size: 20
                        color: Vek.scheme.primary
                    }
                    VekText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 28
                        text: page.strings.upToDate
                        wrapMode: Text.Wrap
                        elide: Text.ElideNone
                    }
                }

                Column {
                    objectName: "zelvanUpdateAvailable"
                    visible: page.model.stage === ZelvanUpdatePageModel.Available
                    width: parent.width
                    spacing: 12
                    Column {
                        visible: page.model.notes.length > 0
                        width: parent.width
                        spacing: 6
                        VekText {
                            objectName: "zelvanUpdateWhatsNew"
                            text: page.strings.whatsNew
                            role: Vek.theme.bodySmall
                            color: VekContext.tokens.textSecondary
                        }
                        VekText {
                            objectName: "zelvanUpdateNotes"
                            width: parent.width
                            text: page.model.notes
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            elide: Text.ElideNone
                        }
                    }
                    VekText {
                        objectName: "zelvanUpdateDetails"
                        visible: text.length > 0
                        width: parent.width
                        text: page.model.details
                        role: Vek.theme.bodySmall
                        color: VekContext.tokens.textSecondary
                    }
                    VekButton {
                        objectName: "zelvanUpdateDownload"
                        width: parent.width
                        label: page.strings.checking
                        icon: "\u2197"
                    }
                }

                Column {
                    objectName: "zelvanUpdateFailed"
                    visible: page.model.stage === ZelvanUpdatePageModel.Failed
                    width: parent.width
                    spacing: 12
                    VekMessage {
                        objectName: "zelvanUpdateError"
                        text: page.model.error
                        tone: VekTone.Danger
                    }
                    VekButton {
                        objectName: "zelvanUpdateRetry"
                        width: parent.width
                        label: page.strings.retry
                        icon: "\u21BB"
                        press: function() { page.model.retry() }
                    }
                }
            }
        }
    }
}
