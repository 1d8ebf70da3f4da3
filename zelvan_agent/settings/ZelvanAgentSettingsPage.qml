import QtQuick
import VektonUi
import Zelvan.Agent

// Lets the user switch an outside agent's access, its confirmation-free operations and its folders, and
// copy what an agent host needs to start the agent tool. Everything shown comes from `settings`.
VekPage {
    id: root

    required property ZelvanAgentSettingsModel settings

    objectName: "zelvanAgentSettingsPage"
    title: settings.title
    maxWidth: 680
    topPadding: 8
    bottomPadding: 32

    Connections {
        target: root.settings
        function onToastRequested(message) {
            VekToast.show(root, message)
        }
    }

    VekSectionHeader {
        title: root.settings.sectionTitle
    }
    VekGroup {
        width: parent.width
        VekSwitchRow {
            objectName: "agentEnabledRow"
            Accessible.name: title
            icon: "\u26A1"
            title: "启用 Agent 访问"
            subtitle: root.settings.enabledSubtitle
            value: root.settings.enabled
            change: function(value) { root.settings.changeEnabled(value) }
        }
        VekSwitchRow {
            objectName: "agentT2AutoRow"
            Accessible.name: title
            icon: "\u2714"
            title: "T2 操作免确认"
            subtitle: "危险：允许需要确认的操作自动执行，不建议开启"
            value: root.settings.allowT2Auto
            change: root.settings.canChangeT2Auto ? function(value) { root.settings.changeT2Auto(value) } : null
        }
    }

    VekSectionHeader {
        title: "允许的目录"
    }
    VekGroup {
        width: parent.width
        // One row: the group draws no dividers inside it, the rows draw their own.
        Column {
            width: parent.width
            Repeater {
                model: root.settings.directories
                delegate: ZelvanAgentDirectoryRow {
                    required property int index
                    objectName: "agentDirectoryRow"
                    dividerAbove: index > 0
                    remove: function() { root.settings.removeDirectory(path) }
                }
            }
            VekNavRow {
                objectName: "agentAddDirectoryRow"
                Accessible.role: Accessible.Button
                Accessible.name: title
                icon: "+"
                title: "添加目录"
                subtitle: "agent 只能读写这些目录内的文件"
                tap: root.settings.canAddDirectory ? function() { root.settings.addDirectory() } : null
                VekDivider {
                    x: 72
                    width: parent.width - 88
                    visible: root.settings.directories.count > 0
                }
            }
        }
    }

    VekSectionHeader {
        title: "接入 Agent"
    }
    ZelvanAgentConnectionCard {
        settings: root.settings
    }

    VekSectionHeader {
        title: "最近操作"
    }
    VekEmptyState {
        objectName: "agentAuditEmpty"
        width: parent.width
        height: 200
        interactive: false
        icon: "\u2611"
        title: "暂无记录"
        message: "agent 尚未执行任何操作"
    }
}
