import QtQuick
import VektonUi
import Zelvan.Feedback
import Zelvan.Pages

// A picture of a message: 120 square, a spinner while it loads, a broken-picture icon when it cannot be
// loaded; a tap opens it in the preview.
Item {
    id: thumb

    property string url
    property string title

    objectName: "zelvanAttachmentThumb"
    width: 120
    height: 120
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title
    Keys.onReturnPressed: open()
    Keys.onSpacePressed: open()

    function open() {
        ZelvanNavigator.push(thumb, Qt.createComponent("ZelvanImagePreviewPage.qml"),
                             { title: thumb.title, source: thumb.url }, null)
    }

    VekPressable {
        anchors.fill: parent
        tap: thumb.open
        haptic: true
        Rectangle {
            anchors.fill: parent
            radius: 18
            color: VekContext.tokens.inputFill
        }
        ZelvanPicture {
            id: picture
            objectName: "zelvanAttachmentPicture"
            anchors.fill: parent
            source: thumb.url
            radius: 18
            fit: ZelvanPicture.Cover
        }
        VekProgress {
            visible: picture.status === ZelvanPicture.Loading
            anchors.centerIn: parent
            width: parent.width - 32
        }
        VekIcon {
            objectName: "zelvanAttachmentBroken"
            visible: picture.status === ZelvanPicture.Error
            anchors.centerIn: parent
            icon: "\u26A0"
            size: 24
            color: VekContext.tokens.textSecondary
        }
    }
}
