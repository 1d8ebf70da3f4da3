import QtQuick
import VektonUi.Native

// A button in one of four variants. Without a press function, or while loading, it is disabled:
// no press feedback, taps ignored.
Item {
    id: root

    property string label
    property var press: null
    property int variant: VekButtonVariant.Primary
    property bool loading: false
    property string icon
    property bool expand: false
    readonly property bool interactive: !loading && typeof press === "function"
    readonly property var look: VekRules.buttonLook(variant, interactive, VekContext.tokens, Vek.scheme)
    readonly property real iconSpace: icon.length > 0 ? 28 : 0

    implicitWidth: expand && parent ? parent.width : (loading ? 20 : iconSpace + Math.ceil(metrics.advanceWidth)) + 32
    implicitHeight: look.minimumHeight
    Accessible.role: Accessible.Button
    Accessible.name: label

    // Tab reaches it while it can act; Enter, Return and Space activate it as a tap does.
    activeFocusOnTab: interactive
    Keys.onPressed: function(event) {
        if (root.interactive && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            event.accepted = true
            VekHaptics.tap()
            root.press()
        }
    }

    TextMetrics {
        id: metrics
        text: root.label
        font.pixelSize: Vek.theme.titleSmall.size
        font.weight: Vek.theme.titleSmall.weight
    }
    VekPressable {
        anchors.fill: parent
        tap: root.interactive ? root.press : null
        pressedScale: 0.976
        haptic: true

        VekSurface {
            anchors.fill: parent
            radius: 14
            color: root.look.fill
        }
        VekSpinner {
            anchors.centerIn: parent
            visible: root.loading
            size: 20
            strokeWidth: 2.2
            color: root.look.foreground
        }
        Row {
            anchors.centerIn: parent
            visible: !root.loading
            spacing: 8
            VekIcon {
                visible: root.icon.length > 0
                icon: root.icon
                size: 20
                color: root.look.foreground
            }
            VekText {
                width: Math.min(Math.ceil(metrics.advanceWidth) + 1, root.width - 32 - root.iconSpace)
                text: root.label
                role: Vek.theme.titleSmall
                color: root.look.foreground
                maximumLineCount: 1
            }
        }
    }
    // Last, so that the controls' own children keep their order.
    VekFocusRing {
        visible: root.activeFocus
        radius: 14
    }
}
