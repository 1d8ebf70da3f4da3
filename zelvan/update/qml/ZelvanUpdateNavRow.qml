import QtQuick
import VektonUi

// The settings row of the update component: the running version on the right; a tap opens the page.
VekNavRow {
    id: row

    property var config

    objectName: "zelvanUpdateNavRow"
    icon: "\u24D8"
    value: config ? config.currentVersion : ""
    tap: function() { ZelvanUpdate.open(row, row.config) }
    Accessible.role: Accessible.Button
    Accessible.name: title
}
