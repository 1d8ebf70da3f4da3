import QtQuick
import VektonUi

// A time between the messages of a thread, on a tinted tag in the middle.
Item {
    property string time

    objectName: "zelvanTimeSeparator"
    width: parent ? parent.width : 200
    implicitHeight: tag.implicitHeight + 16

    VekTag {
        id: tag
        anchors.centerIn: parent
        label: parent.time
        color: VekContext.tokens.textSecondary
    }
}
