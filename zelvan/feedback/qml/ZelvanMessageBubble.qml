import QtQuick
import VektonUi
import Zelvan.Feedback

// One message of a thread: the user's own on the right in the accent colour, the support's on the left;
// its text, then its pictures.
Item {
    id: bubble

    property bool fromUser: false
    property string content
    property var attachments: []
    property string imageTitle
    property real maxWidth: 320
    readonly property real picturesWidth: attachments.length > 0 ? attachments.length * 124 - 4 : 0

    objectName: "zelvanMessageBubble"
    implicitWidth: Math.min(maxWidth, Math.max(text.implicitWidth, picturesWidth) + 28)
    implicitHeight: body.implicitHeight + 20

    VekSurfaceShadow {
        anchors.fill: parent
        anchors.margins: -overflow
        radius: 18
        shape: VekOutline.Rounded
        shadows: VekContext.tokens.shadowSmall
    }
    ZelvanBubbleSurface {
        anchors.fill: parent
        fromUser: bubble.fromUser
        color: bubble.fromUser ? VekContext.tokens.accentColor : VekContext.tokens.bubbleSurface
        borderColor: VekContext.tokens.hairline
        borderWidth: 0.6
    }
    Column {
        id: body
        x: 14
        y: 10
        width: bubble.width - 28
        spacing: 4
        VekText {
            id: text
            objectName: "zelvanMessageText"
            visible: bubble.content.length > 0
            width: Math.min(implicitWidth, parent.width)
            text: bubble.content
            textFormat: Text.PlainText
            role: Vek.theme.bodyMedium
            color: bubble.fromUser ? VekContext.tokens.onAccent : VekContext.tokens.textPrimary
            wrapMode: Text.Wrap
            elide: Text.ElideNone
        }
        Flow {
            id: pictures
            visible: bubble.attachments.length > 0
            width: parent.width
            spacing: 4
            Repeater {
                model: bubble.attachments
                delegate: ZelvanAttachmentThumb {
                    required property string modelData
                    url: modelData
                    title: bubble.imageTitle
                }
            }
        }
    }
}
