import QtQuick
import VektonUi
import Zelvan.Feedback

// One ticket's conversation, with time separators and pictures, and the reply bar (text and pictures)
// while the ticket is open; a closed ticket shows a notice in its place.
VekPage {
    id: page

    property var route: null
    property var config
    property string installKey
    property var ticketId
    readonly property ZelvanThreadModel model: ZelvanThreadModel {
        config: page.config
        installKey: page.installKey
        ticketId: page.ticketId
    }
    readonly property var ticketStrings: model.ticketStrings

    objectName: "zelvanThreadPage"
    anchors.fill: parent
    title: model.title
    back: route ? function() { page.route.close() } : null

    function reload() {
        return new Promise(function(resolve) {
            const finished = function() {
                page.model.loadFinished.disconnect(finished)
                resolve()
            }
            page.model.loadFinished.connect(finished)
            page.model.load(false)
        })
    }

    Connections {
        target: page.model
        function onToast(message) { VekToast.show(page, message) }
    }

    body: Component {
        Item {
            Item {
                id: column
                width: Math.min(680, parent.width)
                height: parent.height
                anchors.horizontalCenter: parent.horizontalCenter

                Item {
                    anchors.top: parent.top
                    anchors.bottom: page.model.closed ? closedNotice.top : replyBar.top
                    width: parent.width

                    VekProgress {
                        objectName: "zelvanThreadLoading"
                        visible: page.model.loading
                        anchors.centerIn: parent
                        width: parent.width - 48
                    }
                    VekButton {
                        objectName: "zelvanThreadRetry"
                        visible: page.model.failed
                        anchors.centerIn: parent
                        width: parent.width - 24
                        label: page.ticketStrings.retry
                        icon: "\u21BB"
                        press: function() { page.model.load(false) }
                    }
                    VekRefresh {
                        anchors.fill: parent
                        visible: !page.model.loading && !page.model.failed
                        refresh: page.reload
                        ListView {
                            id: messages
                            objectName: "zelvanThreadMessages"
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            clip: true
                            topMargin: 8
                            bottomMargin: 8
                            model: page.model.entries
                            delegate: Item {
                                id: entry

                                required property bool separator
                                required property string time
                                required property bool fromUser
                                required property string content
                                required property var attachments

                                width: ListView.view.width
                                height: separator ? timeTag.implicitHeight : message.implicitHeight + 8

                                ZelvanTimeSeparator {
                                    id: timeTag
                                    visible: entry.separator
                                    time: entry.time
                                }
                                ZelvanMessageBubble {
                                    id: message
                                    visible: !entry.separator
                                    y: 4
                                    x: entry.fromUser ? entry.width - width : 0
                                    width: implicitWidth
                                    height: implicitHeight
                                    fromUser: entry.fromUser
                                    content: entry.content
                                    attachments: entry.attachments
                                    imageTitle: page.ticketStrings.imagePreview
                                    maxWidth: page.model.bubbleWidth(entry.width)
                                }
                            }
                            Connections {
                                target: page.model
                                function onScrollToEnd() { Qt.callLater(messages.positionViewAtEnd) }
                            }
                        }
                    }
                }

                VekText {
                    id: closedNotice
                    objectName: "zelvanThreadClosed"
                    visible: page.model.closed
                    anchors.bottom: parent.bottom
                    x: 12
                    width: parent.width - 24
                    topPadding: 8
                    bottomPadding: 16
                    horizontalAlignment: Text.AlignHCenter
                    text: page.ticketStrings.closedNotice
                    role: Vek.theme.bodySmall
                    color: VekContext.tokens.textSecondary
                    wrapMode: Text.Wrap
                    elide: Text.ElideNone
                }

                Column {
                    id: replyBar
                    objectName: "zelvanThreadReplyBar"
                    visible: !page.model.closed
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 12
                    x: 12
                    width: parent.width - 24
                    topPadding: 4
                    spacing: 8

                    ZelvanPendingTiles {
                        objectName: "zelvanThreadTiles"
                        visible: page.model.images.count > 0
                        width: parent.width
                        tileSize: 56
                        images: page.model.images
                        busy: page.model.sending
                        showAdd: false
                    }
                    Row {
                        width: parent.width
                        spacing: 0
                        VekTextInput {
                            id: replyInput
                            objectName: "zelvanThreadReply"
                            anchors.bottom: parent.bottom
                            width: parent.width - 8 - 40 - 4 - 40
                            hint: page.ticketStrings.replyHint
                            text: page.model.reply
                            onTextChanged: page.model.reply = text
                            maxLength: 2000
                            hideCounter: true
                            minLines: 1
                            maxLines: 4
                            enabled: !page.model.sending
                        }
                        Item {
                            width: 8
                            height: 1
                        }
                        ZelvanGlassButton {
                            objectName: "zelvanThreadPick"
                            anchors.bottom: parent.bottom
                            icon: "+"
                            tooltip: page.ticketStrings.attach
                            press: page.model.sending ? null : function() { page.model.pickImages() }
                        }
                        Item {
                            width: 4
                            height: 1
                        }
                        ZelvanGlassButton {
                            objectName: "zelvanThreadSend"
                            anchors.bottom: parent.bottom
                            icon: "\u27A4"
                            tooltip: page.model.strings.submit
                            press: page.model.sending ? null : function() { page.model.send() }
                        }
                    }
                }
            }
        }
    }
}
