import QtQuick
import VektonUi.Native

// A labelled frame around an input, with an optional helper line.
Column {
    id: root

    default property alias input: holder.data
    property string label
    property string helper

    width: parent ? parent.width : implicitWidth
    Accessible.name: label

    VekText {
        width: parent.width
        visible: root.label.length > 0
        text: root.label
        role: Vek.theme.titleSmall
        bottomPadding: 8
    }
    Item {
        id: holder
        width: parent.width
        height: childrenRect.height
    }
    VekText {
        width: parent.width
        visible: root.helper.length > 0
        topPadding: 6
        text: root.helper
        role: Vek.theme.bodySmall
        color: VekContext.tokens.textSecondary
        wrapMode: Text.Wrap
        elide: Text.ElideNone
    }
}
