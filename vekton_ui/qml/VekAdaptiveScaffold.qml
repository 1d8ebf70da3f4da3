import QtQuick
import VektonUi.Native

// The top-level scaffold: the floating tab bar on narrow windows, a navigation rail on wide ones.
// destinations: [{icon, label, selected, badge}] as for the tab bar. The body is one item for both layouts, so
// every tab keeps its state across a switch; it ends above the tab bar.
// The keyboard reaches the rail's destinations (or the bar's) in the Tab order; Ctrl+Tab and Ctrl+Shift+Tab
// step through the destinations and Ctrl+1 to Ctrl+9 choose one, wherever the focus is in the scaffold. It
// holds the focus from the start, so those keys work before anything else has it.
FocusScope {
    id: root

    default property alias body: bodyHolder.data
    property var destinations: []
    property int selectedIndex: 0
    property var selectDestination: null
    readonly property int position: VekRules.clampedIndex(selectedIndex, destinations.length)
    readonly property bool compact: VekRules.usesTabBar(width, height)

    focus: true
    Keys.onPressed: function(event) {
        const chosen = VekRules.destinationForKey(event.key, event.modifiers, root.position, root.destinations.length)
        if (chosen >= 0 && typeof root.selectDestination === "function") {
            event.accepted = true
            root.selectDestination(chosen)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: VekContext.tokens.canvas
    }
    Item {
        id: rail
        objectName: "vekRail"
        visible: !root.compact
        width: root.compact ? 0 : 72
        height: parent.height

        VekSurface {
            anchors.fill: parent
            shape: VekOutline.Rounded
            radius: 0
            gradient: VekContext.tokens.pageGradient
        }
        Rectangle {
            anchors.right: parent.right
            width: 0.6
            height: parent.height
            color: VekContext.tokens.hairline
        }
        Column {
            y: 12
            width: parent.width
            spacing: 8
            Repeater {
                id: railItems
                model: root.destinations
                delegate: VekDestination {
                    id: destination
                    required property var modelData
                    objectName: "vekRailItem" + index
                    width: rail.width
                    height: 56
                    label: modelData.label
                    selected: index === root.position
                    choose: root.selectDestination
                    peers: railItems
                    vertical: true
                    ringInset: 4
                    ringRadius: 16
                    VekSurface {
                        anchors.centerIn: parent
                        width: 56
                        height: 32
                        visible: destination.selected
                        radius: 14
                        color: VekRules.withAlpha(Vek.scheme.primary, VekContext.tokens.isDark ? 0.24 : 0.13)
                        borderColor: VekRules.withAlpha(Vek.scheme.primary, VekContext.tokens.isDark ? 0.32 : 0.18)
                        borderWidth: 0.7
                    }
                    VekBadge {
                        anchors.centerIn: parent
                        count: destination.modelData.badge
                        VekIcon {
                            icon: destination.selected ? (destination.modelData.selected || destination.modelData.icon)
                                                       : destination.modelData.icon
                            size: 24
                            color: destination.selected ? Vek.scheme.primary : Vek.scheme.onSurfaceVariant
                        }
                    }
                    HoverHandler {
                        id: hover
                    }
                    // Beside the rail, where it covers neither the destination above nor the one below.
                    VekToolTip {
                        x: parent.width - 4
                        y: (parent.height - height) / 2
                        text: destination.label
                        visible: hover.hovered || destination.activeFocus
                    }
                }
            }
        }
    }
    Item {
        id: bodyHolder
        objectName: "vekScaffoldBody"
        anchors.left: rail.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: root.compact ? tabBar.top : parent.bottom
        // The page ends above the tab bar: nothing blurs what would scroll beneath the bar's translucent chrome.
        clip: root.compact
    }
    VekTabBar {
        id: tabBar
        objectName: "vekScaffoldTabBar"
        visible: root.compact
        anchors.bottom: parent.bottom
        destinations: root.destinations
        selectedIndex: root.position
        select: root.selectDestination
    }
}
