import QtQuick
import VektonUi
import Zelvan.Feedback

// The settings row of the feedback component: "Feedback"; a tap opens the mailbox.
VekNavRow {
    id: row

    property var config

    objectName: "zelvanFeedbackNavRow"
    icon: "\u2709"
    title: ZelvanFeedbackEntry.ticketStrings.feedback
    tap: function() { ZelvanFeedback.open(row, row.config) }
    Accessible.role: Accessible.Button
    Accessible.name: title
}
