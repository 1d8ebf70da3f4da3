import QtQuick
import VektonUi.Native

// One destination of the navigation rail or the tab bar as the pointer and the keyboard meet it: a tap, or
// Enter, Return or Space while it has the focus, chooses it after the tap haptic; the arrow keys along the
// rail (vertical) or the bar move the focus to the next or previous destination, going round. Its look is
// its content; without a choose function it is disabled.
Item {
    id: root

    default property alias content: holder.data
    required property int index
    property string label
    property bool selected: false
    // function(index)
    property var choose: null
    // The Repeater that made this destination and its neighbours.
    property Repeater peers: null
    property bool vertical: false
    property real ringInset: 0
    property real ringRadius: 16
    readonly property bool interactive: typeof choose === "function"

    function activate() {
        VekHaptics.tap()
        root.choose(root.index)
    }

    Accessible.role: Accessible.PageTab
    Accessible.name: label
    Accessible.selected: selected
    Accessible.focusable: interactive

    // One that stops acting while it has the focus keeps its place until the focus moves on.
    activeFocusOnTab: interactive || activeFocus
    Keys.onPressed: function(event) {
        if (!root.interactive)
            return
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            event.accepted = true
            root.activate()
            return
        }
        const step = VekRules.arrowStep(event.key, root.vertical)
        if (step !== 0 && root.peers) {
            event.accepted = true
            const next = root.peers.itemAt(VekRules.steppedIndex(root.index, step, root.peers.count))
            if (next)
                next.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
    TapHandler {
        enabled: root.interactive
        onTapped: root.activate()
    }
    VekFocusRing {
        objectName: "vekDestinationFocus"
        visible: root.activeFocus
        inset: root.ringInset
        radius: root.ringRadius
    }
}
