import QtQuick
import VektonUi.Native

// A settings row that picks one option through an action sheet. options: [{value, label}]. The
// change function hears the chosen value (also the current one); a cancelled sheet, or a row that
// went away meanwhile, calls nothing.
VekNavRow {
    id: root

    property var current
    property var options: []
    property var change: null
    property string cancelLabel
    property string sheetTitle

    value: {
        for (const option of options)
            if (option.value === current)
                return option.label
        return ""
    }
    tap: change === null ? null : function() {
        const actions = root.options.map(option => ({ value: option.value, label: option.label,
                                                     selected: option.value === root.current }))
        VekOverlays.showActionSheet(root, {
            title: root.sheetTitle.length > 0 ? root.sheetTitle : root.title,
            actions: actions,
            cancelLabel: root.cancelLabel
        }, function(value, answered) {
            if (answered && root && root.change)
                root.change(value)
        })
    }
}
