import QtQuick
import VektonUi
import Zelvan.Pages
import ZelvanOndrix.Agent
import ZelvanOndrix.Ui

// The row that leads to the agent settings: a tap pushes the loader page, which loads the agent control
// anew each time it opens.
VekNavRow {
    id: row

    // "zh" or "en": the language of the loader's own texts.
    property string language: "en"

    objectName: "agentSettingsEntry"
    icon: "\u2318"
    title: UiText.t("agentAccess")
    subtitle: UiText.t("agentAccessSubtitle")
    tap: function() { ZelvanNavigator.push(row, loaderPage, { language: row.language }, null) }

    Component {
        id: loaderPage
        Item {
            id: page
            property var route: null
            property string language
            anchors.fill: parent
            AgentSettingsLoaderPage {
                anchors.fill: parent
                language: page.language
                back: function() { page.route.close() }
            }
        }
    }
}
