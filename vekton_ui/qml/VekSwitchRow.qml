import QtQuick
import VektonUi.Native
import QtQuick.Controls

// A settings row with a switch. A tap on the row or on the switch reports the negation of the
// current value once, after the tap haptic; the switch's own new state is not used.
VekListItem {
    id: root

    property string icon
    property string title
    property string subtitle
    property bool value
    property var change: null

    function toggle() {
        VekHaptics.tap()
        root.change(!root.value)
    }

    VekListTile {
        objectName: "vekSwitchRowTile"
        title: root.title
        subtitle: root.subtitle
        enabled: typeof root.change === "function"
        leading: VekIconBadge {
            icon: root.icon
            size: 34
        }
        trailing: Switch {
            objectName: "vekSwitchRowSwitch"
            enabled: typeof root.change === "function"
            checked: root.value
            Accessible.name: root.title
            // The switch shows the caller's value; a click only asks for the change.
            checkable: false
            palette.dark: Vek.scheme.primary
            // The off track stands out from the surface in light and dark themes alike.
            palette.midlight: VekRules.withAlpha(Vek.scheme.onSurface, 0.16)
            palette.light: VekContext.tokens.paper
            palette.mid: VekContext.tokens.hairline
            onClicked: root.toggle()
        }
        TapHandler {
            enabled: typeof root.change === "function"
            onTapped: root.toggle()
        }
    }
}
