import QtQuick
import VektonUi.Native

// A settings row that picks one option through an action sheet. options: [{value, label}]; value is
// the current choice, shown by its label. The change function hears the chosen value (also the current
// one); a cancelled sheet, or a row that went away meanwhile, calls nothing. Without a change function
// the row is disabled.
Item {
    id: root

    property string icon
    property string title
    property var value
    property var options: []
    property var change: null
    property string cancelLabel
    property string sheetTitle
    readonly property real dividerInset: 72

    width: parent ? parent.width : implicitWidth
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    VekNavRow {
        id: row
        objectName: "vekSelectRowNav"
        icon: root.icon
        title: root.title
        value: {
            const chosen = root.options.find(option => option.value === root.value)
            return chosen ? chosen.label : ""
        }
        tap: typeof root.change !== "function" ? null : function() {
            VekOverlays.showActionSheet(root, {
                title: root.sheetTitle.length > 0 ? root.sheetTitle : root.title,
                actions: root.options.map(option => ({ value: option.value, label: option.label,
                                                      selected: option.value === root.value })),
                cancelLabel: root.cancelLabel
            }, function(value, answered) {
                if (answered && root && root.change)
                    root.change(value)
            })
        }
    }
}
