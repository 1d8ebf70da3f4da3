import QtQuick
import VektonUi
import Zelvan.Agent
import ZelvanOndrix.Agent

// The page behind the settings tab's agent entry: a spinner while the agent settings load, then the agent
// settings page; when loading fails, what went wrong and a retry.
Item {
    id: root

    // "zh" or "en"
    property string language: "en"
    property var back: null
    readonly property AgentSettingsLoader loader: AgentSettingsLoader {
        language: root.language
    }

    objectName: "agentSettingsLoaderPage"

    Loader {
        anchors.fill: parent
        active: root.loader.status === AgentSettingsLoader.Loading
        sourceComponent: VekPage {
            objectName: "agentSettingsLoading"
            center: Component {
                Item {
                    implicitHeight: 20
                    VekSpinner {
                        anchors.centerIn: parent
                        size: 20
                        strokeWidth: 2.2
                    }
                }
            }
        }
    }
    Loader {
        anchors.fill: parent
        active: root.loader.status === AgentSettingsLoader.Ready
        sourceComponent: ZelvanAgentSettingsPage {
            settings: root.loader.settings
            back: root.back
        }
    }
    Loader {
        anchors.fill: parent
        active: root.loader.status === AgentSettingsLoader.Failed
        sourceComponent: VekPage {
            objectName: "agentSettingsFailed"
            title: root.loader.failureTitle
            back: root.back
            body: Component {
                VekEmptyState {
                    objectName: "agentSettingsFailedState"
                    icon: "\u26A0"
                    title: root.loader.failureHeading
                    message: root.loader.failureMessage
                    action: VekButton {
                        objectName: "agentSettingsRetry"
                        label: root.loader.retryLabel
                        press: function() { root.loader.retry() }
                    }
                }
            }
        }
    }
}
