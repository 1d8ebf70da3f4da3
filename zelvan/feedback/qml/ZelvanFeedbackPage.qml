import QtQuick
import VektonUi
import Zelvan.Feedback

// The feedback form: category, message, contact and up to three pictures. A sent form closes with true
// and a thank-you toast; a failure stays on the page with its error line.
VekPage {
    id: page

    property var route: null
    property var config
    property string installKey
    readonly property ZelvanFeedbackFormModel model: ZelvanFeedbackFormModel {
        config: page.config
        installKey: page.installKey
    }
    readonly property var strings: model.strings

    objectName: "zelvanFeedbackPage"
    anchors.fill: parent
    title: strings.composeTitle
    back: route ? function() { page.route.close() } : null
    maxWidth: 680
    topPadding: 12
    bottomPadding: 24

    Connections {
        target: page.model
        function onSubmitted(toast) {
            VekToast.show(page, toast)
            if (page.route)
                page.route.close(true)
        }
    }

    VekGroup {
        width: parent.width
        VekSelectRow {
            objectName: "zelvanFeedbackCategory"
            icon: "\u2691"
            title: page.strings.type
            value: page.model.category
            options: page.model.categories
            cancelLabel: page.strings.cancel
            change: page.model.submitting ? null : function(value) { page.model.category = value }
        }
    }
    Item {
        width: parent.width
        height: 12
    }
    Item {
        width: parent.width
        implicitHeight: card.implicitHeight
        VekCard {
            id: card
            x: 12
            width: parent.width - 24
            Column {
                width: parent.width
                spacing: 16

                VekTextInput {
                    objectName: "zelvanFeedbackMessage"
                    label: page.strings.details
                    hint: page.strings.detailsHint
                    text: page.model.message
                    onTextChanged: page.model.message = text
                    maxLength: 5000
                    minLines: 5
                    maxLines: 8
                    enabled: !page.model.submitting
                }
                VekTextInput {
                    objectName: "zelvanFeedbackContact"
                    label: page.strings.contact
                    text: page.model.contact
                    onTextChanged: page.model.contact = text
                    maxLength: 255
                    hideCounter: true
                    enabled: !page.model.submitting
                }
                Column {
                    width: parent.width
                    spacing: 8
                    ZelvanPendingTiles {
                        objectName: "zelvanFeedbackTiles"
                        width: parent.width
                        images: page.model.images
                        busy: page.model.submitting
                        showAdd: !page.model.images.full
                        add: function() { page.model.pickImages() }
                        addLabel: page.model.ticketStrings.attach
                    }
                    VekText {
                        text: page.model.ticketStrings.attach
                        role: Vek.theme.bodySmall
                        color: VekContext.tokens.textSecondary
                    }
                }
                VekMessage {
                    objectName: "zelvanFeedbackError"
                    visible: text.length > 0
                    text: page.model.error
                    tone: VekTone.Danger
                }
                VekButton {
                    objectName: "zelvanFeedbackSubmit"
                    width: parent.width
                    label: page.strings.submit
                    icon: "\u27A4"
                    loading: page.model.submitting
                    press: function() { page.model.submit() }
                }
            }
        }
    }
}
