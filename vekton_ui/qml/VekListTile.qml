import QtQuick
import VektonUi.Native
import QtQuick.Layouts

// The row inside list items and settings rows: leading, title and subtitle, trailing.
Item {
    id: root

    property alias leading: leadingHolder.data
    property alias trailing: trailingHolder.data
    property string title
    property string subtitle
    property var tap: null
    readonly property bool interactive: typeof tap === "function"
    readonly property real dividerInset: 72

    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: Math.max(56, row.implicitHeight + 16)
    opacity: enabled ? 1 : 0.6

    // Tab reaches it while it can act; Enter, Return and Space activate it as a tap does.
    activeFocusOnTab: interactive && enabled
    Keys.onPressed: function(event) {
        if (root.interactive && root.enabled && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            event.accepted = true
            VekHaptics.tap()
            root.tap()
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: root.title

    Rectangle {
        anchors.fill: parent
        color: Vek.theme.highlight
        visible: tapper.pressed
    }
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12
        Item {
            id: leadingHolder
            Layout.minimumWidth: 44
            Layout.preferredWidth: Math.max(44, childrenRect.width)
            Layout.preferredHeight: childrenRect.height
            visible: children.length > 0
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            VekText {
                Layout.fillWidth: true
                text: root.title
                role: Vek.theme.bodyLarge
                lineHeight: 1.0
            }
            VekText {
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                role: Vek.theme.bodySmall
                color: VekContext.tokens.textSecondary
                wrapMode: Text.Wrap
                elide: Text.ElideNone
            }
        }
        Item {
            id: trailingHolder
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
        }
    }
    TapHandler {
        id: tapper
        enabled: root.interactive && root.enabled
        onTapped: {
            VekHaptics.tap()
            root.tap()
        }
    }
    // Last, so that the controls' own children keep their order.
    VekFocusRing {
        visible: root.activeFocus
        radius: 8
    }
}
