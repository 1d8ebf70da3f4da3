import QtQuick
import VektonUi.Native

// Pull-to-refresh around a scrollable list (its one child, a Flickable that can be dragged past its top,
// as a ListView can by default). A pull that starts at the top edge and is released past a sixth of the
// list's height calls refresh and shows a spinner 40 below the top until the promise refresh returns
// settles (any object with a then function will do; returning nothing stops the spinner at once).
Item {
    id: root

    default property alias content: holder.data
    property var refresh: null
    readonly property alias refreshing: state.refreshing
    readonly property Flickable flickable: holder.children.length > 0 && holder.children[0] instanceof Flickable
                                           ? holder.children[0] : null
    readonly property real armDistance: Math.min(80, height / 6)
    readonly property real pull: flickable && state.fromEdge ? Math.max(0, -flickable.verticalOvershoot) : 0

    QtObject {
        id: state
        property bool refreshing: false
        // The current drag began with the list at its top.
        property bool fromEdge: false
    }

    function start() {
        state.refreshing = true
        const settle = function() {
            if (state)
                state.refreshing = false
        }
        const pending = root.refresh ? root.refresh() : undefined
        if (pending && typeof pending.then === "function")
            pending.then(settle, settle)
        else
            settle()
    }

    Connections {
        target: root.flickable
        function onDraggingChanged() {
            if (root.flickable.dragging) {
                state.fromEdge = root.flickable.atYBeginning && !state.refreshing
                return
            }
            if (state.fromEdge && root.pull >= root.armDistance)
                root.start()
            state.fromEdge = false
        }
    }

    Item {
        id: holder
        anchors.fill: parent
    }
    Item {
        id: indicator
        objectName: "vekRefreshIndicator"
        readonly property real progress: Math.min(1, root.pull / Math.max(1, root.armDistance))
        anchors.horizontalCenter: parent.horizontalCenter
        width: 40
        height: 40
        y: state.refreshing ? 40 : -height + progress * (40 + height)
        visible: state.refreshing || progress > 0
        opacity: state.refreshing ? 1 : progress

        VekSurfaceShadow {
            anchors.fill: parent
            anchors.margins: -overflow
            shape: VekOutline.Stadium
            shadows: VekRules.raisedShadows()
        }
        VekSurface {
            anchors.fill: parent
            shape: VekOutline.Stadium
            color: VekContext.tokens.surfaceRaised
        }
        // While pulled the arc turns with the pull; once refreshing it spins on its own.
        Item {
            anchors.fill: parent
            rotation: state.refreshing ? 0 : 270 * indicator.progress
            VekSpinner {
                anchors.centerIn: parent
                size: 22
                strokeWidth: 2.5
                color: Vek.scheme.primary
                running: state.refreshing
            }
        }
    }
}
