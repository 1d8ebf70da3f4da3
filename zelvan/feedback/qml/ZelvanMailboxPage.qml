import QtQuick
import VektonUi
import Zelvan.Feedback
import Zelvan.Pages

// "My feedback": a row that opens the form, then this installation's tickets, or a spinner, a failure
// card with retry, or the empty text. Pull down to load again.
VekPage {
    id: page

    property var route: null
    property var config
    property string installKey
    readonly property ZelvanMailboxModel model: ZelvanMailboxModel {
        config: page.config
        installKey: page.installKey
    }
    readonly property var ticketStrings: model.ticketStrings

    objectName: "zelvanMailboxPage"
    anchors.fill: parent
    title: ticketStrings.myFeedback
    back: route ? function() { page.route.close() } : null

    function reload() {
        return new Promise(function(resolve) {
            const finished = function() {
                page.model.loadFinished.disconnect(finished)
                resolve()
            }
            page.model.loadFinished.connect(finished)
            page.model.load()
        })
    }

    function openThread(row) {
        ZelvanNavigator.push(page, Qt.createComponent("ZelvanTicketThreadPage.qml"),
                             { config: page.config, installKey: page.installKey,
                               ticketId: page.model.ticketId(row) },
                             function() { page.model.load() })
    }

    function openCompose() {
        ZelvanNavigator.push(page, Qt.createComponent("ZelvanFeedbackPage.qml"),
                             { config: page.config, installKey: page.installKey },
                             function(sent) {
                                 if (sent === true)
                                     page.model.load()
                             })
    }

    Connections {
        target: page.model
        function onToast(message) { VekToast.show(page, message) }
    }

    body: Component {
        VekRefresh {
            refresh: page.reload
            Flickable {
                id: list
                objectName: "zelvanMailboxList"
                anchors.fill: parent
                clip: true
                contentHeight: column.implicitHeight + 36
                Column {
                    id: column
                    y: 12
                    width: Math.min(680, list.width)
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12

                    VekGroup {
                        width: parent.width
                        VekNavRow {
                            objectName: "zelvanMailboxNew"
                            icon: "\u270E"
                            title: page.ticketStrings.newFeedback
                            tap: function() { page.openCompose() }
                            Accessible.role: Accessible.Button
                            Accessible.name: title
                        }
                    }
                    VekGroup {
                        objectName: "zelvanMailboxTickets"
                        width: parent.width
                        visible: !page.model.empty
                        // The rows draw their own dividers: the group would count the repeater as a row.
                        Column {
                            width: parent.width
                            Repeater {
                                model: page.model.tickets
                                delegate: ZelvanTicketRow {
                                    width: parent.width
                                    divider: index > 0
                                    title: model.title
                                    time: model.time
                                    statusLabel: model.statusLabel
                                    // The page goes before its rows when it is closed.
                                    statusColor: page ? page.model.statusColor(VekContext.tokens, model.status)
                                                      : "transparent"
                                    unread: model.unread
                                    preview: model.preview
                                    tap: function() { page.openThread(index) }
                                }
                            }
                        }
                    }
                    VekProgress {
                        objectName: "zelvanMailboxLoading"
                        visible: page.model.empty && page.model.loading
                        x: 24
                        width: parent.width - 48
                    }
                    Item {
                        visible: page.model.empty && page.model.failed
                        width: parent.width
                        implicitHeight: failedCard.implicitHeight
                        VekCard {
                            id: failedCard
                            objectName: "zelvanMailboxFailed"
                            x: 12
                            width: parent.width - 24
                            Column {
                                width: parent.width
                                spacing: 12
                                VekMessage {
                                    text: page.ticketStrings.loadFailed
                                    tone: VekTone.Danger
                                }
                                VekButton {
                                    objectName: "zelvanMailboxRetry"
                                    width: parent.width
                                    label: page.ticketStrings.retry
                                    icon: "\u21BB"
                                    press: function() { page.model.load() }
                                }
                            }
                        }
                    }
                    VekText {
                        objectName: "zelvanMailboxEmpty"
                        visible: page.model.empty && !page.model.loading && !page.model.failed
                        width: parent.width
                        topPadding: 24
                        horizontalAlignment: Text.AlignHCenter
                        text: page.ticketStrings.empty
                        color: VekContext.tokens.textSecondary
                    }
                }
            }
        }
    }
}
