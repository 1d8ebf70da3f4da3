import QtQuick
import VektonUi
import Zelvan.Agent

// What an agent host needs to start the agent tool: its command line, and buttons that copy the
// "mcpServers" configuration and the skill document.
Item {
    id: root

    required property ZelvanAgentSettingsModel settings

    width: parent ? parent.width : 400
    implicitHeight: card.implicitHeight

    VekCard {
        id: card
        x: 12
        width: parent.width - 24
        Column {
            width: parent.width
            spacing: 12
            VekText {
                text: "MCP 接入"
                role: Vek.theme.titleMedium
            }
            VekText {
                objectName: "agentCommandLine"
                width: parent.width
                text: root.settings.commandLine
                color: VekContext.tokens.textSecondary
                font.family: "monospace"
                wrapMode: Text.WrapAnywhere
                elide: Text.ElideNone
            }
            VekButton {
                objectName: "agentCopyMcpButton"
                label: "复制 mcpServers 配置"
                icon: "\u2750"
                variant: VekButtonVariant.Secondary
                expand: true
                press: function() { root.settings.copyMcpConfig() }
            }
            VekButton {
                objectName: "agentCopySkillButton"
                label: "复制 SKILL.md"
                icon: "\u2750"
                variant: VekButtonVariant.Secondary
                expand: true
                press: function() { root.settings.copySkill() }
            }
        }
    }
}
