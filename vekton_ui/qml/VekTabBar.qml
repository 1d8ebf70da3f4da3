import QtQuick
import VektonUi.Native

// The floating pill-shaped tab bar with a sliding indicator. destinations: [{icon, label, selected, badge}],
// selected being the icon shown while the destination is selected and badge an optional count on the icon.
// Each tab is a stop of the Tab order; Left and Right move between them (VekDestination).
Item {
    id: root

    property var destinations: []
    property int selectedIndex: 0
    property var select: null
    readonly property int position: VekRules.clampedIndex(selectedIndex, destinations.length)
    readonly property real itemWidth: destinations.length > 0 ? (bar.width - 8) / destinations.length : 0

    width: parent ? parent.width : 400
    height: 60 + 8

    Item {
        id: bar
        objectName: "vekTabBar"
        width: Math.min(460, root.width - 32)
        height: 60
        anchors.horizontalCenter: parent.horizontalCenter

        VekSurfaceShadow {
            anchors.fill: parent
            anchors.margins: -overflow
            shape: VekOutline.Stadium
            shadows: VekContext.tokens.shadowLarge
        }
        VekSurface {
            anchors.fill: parent
            shape: VekOutline.Stadium
            gradient: VekContext.tokens.tabChrome
            borderColor: VekContext.tokens.tabBorder
            borderWidth: 0.9
        }
        VekBackdropBlur {
            VekAmbienceSheen {
                anchors.fill: parent
                anchors.margins: 2
            }
            Item {
                anchors.fill: parent
                anchors.margins: 4
                VekSurface {
                    objectName: "vekTabIndicator"
                    visible: root.destinations.length > 0
                    x: root.position * root.itemWidth
                    width: root.itemWidth
                    height: parent.height
                    shape: VekOutline.Stadium
                    gradient: [VekRules.withAlpha(Vek.scheme.primary, VekContext.tokens.isDark ? 0.28 : 0.14),
                               VekRules.withAlpha(Vek.scheme.primary, VekContext.tokens.isDark ? 0.16 : 0.08)]
                    borderColor: VekRules.withAlpha(Vek.scheme.primary, VekContext.tokens.isDark ? 0.32 : 0.18)
                    borderWidth: 0.7
                    Behavior on x {
                        NumberAnimation { duration: VekMotion.duration(240); easing.type: Easing.OutCubic }
                    }
                }
                Row {
                    Repeater {
                        id: tabs
                        model: root.destinations
                        delegate: VekDestination {
                            id: tab
                            required property var modelData
                            readonly property color tint: selected ? Vek.scheme.primary : Vek.scheme.onSurfaceVariant
                            objectName: "vekTab" + index
                            width: root.itemWidth
                            height: 52
                            label: modelData.label
                            selected: index === root.position
                            choose: root.select
                            peers: tabs
                            ringRadius: height / 2
                            Column {
                                anchors.centerIn: parent
                                spacing: 2
                                VekBadge {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    count: tab.modelData.badge
                                    VekIcon {
                                        icon: tab.selected ? (tab.modelData.selected || tab.modelData.icon) : tab.modelData.icon
                                        size: 24
                                        color: tab.tint
                                        scale: tab.selected && VekMotion.duration(220) > 0 ? 1.08 : 1
                                        Behavior on scale {
                                            NumberAnimation { duration: VekMotion.duration(220); easing.type: Easing.OutBack }
                                        }
                                    }
                                }
                                VekText {
                                    width: Math.min(implicitWidth, tab.width - 8)
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: tab.modelData.label
                                    role: Vek.theme.labelSmall
                                    font.weight: tab.selected ? 700 : 500
                                    font.pixelSize: VekRules.cappedTextSize(Vek.theme.labelSmall.size, Vek.textScale, 1.2)
                                    color: tab.tint
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
