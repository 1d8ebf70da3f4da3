/*
 * Backs the agent settings page with a configuration that the application owns. The change methods
 * do not alter the stored values; they call the application's callbacks, and the new state arrives
 * through setConfig(), which replaces everything and signals once. The copy methods put text on
 * the clipboard and ask for a toast.
 */
#include "zelvan_agent/settings/agent_settings_model.h"

#include <QClipboard>
#include <QGuiApplication>
#include <nlohmann/json.hpp>

ZelvanAgentSettingsModel::ZelvanAgentSettingsModel(ZelvanAgentSettingsConfig config, QObject *parent)
    : QObject(parent) {
    setConfig(std::move(config));
}

QString ZelvanAgentSettingsModel::mcpServersSnippet(const QString &serverName, const QString &command,
                                                    const QStringList &args) {
    // Made an array explicitly, so that a command without arguments gives [] and not null.
    nlohmann::ordered_json arguments = nlohmann::ordered_json::array();
    for (const QString &argument : args)
        arguments.push_back(argument.toStdString());
    nlohmann::ordered_json server = {{"command", command.toStdString()}, {"args", std::move(arguments)}};
    nlohmann::ordered_json servers = nlohmann::ordered_json::object();
    servers[serverName.toStdString()] = std::move(server);
    // For server "demo", command "tool" and argument "serve", the result is {"mcpServers":
    // {"demo": {"command": "tool", "args": ["serve"]}}}, indented by two spaces.
    const nlohmann::ordered_json snippet = {{"mcpServers", std::move(servers)}};
    return QString::fromStdString(snippet.dump(2));
}

void ZelvanAgentSettingsModel::setConfig(ZelvanAgentSettingsConfig config) {
    m_config = std::move(config);
    // The folder list is updated before changed() is sent, so listeners find it in step with the
    // configuration.
    m_directories.setPaths(m_config.allowedDirs);
    Q_EMIT changed();
}

QString ZelvanAgentSettingsModel::enabledSubtitle() const {
    return u"允许本地 AI agent 通过 CLI / MCP 操作 "_qs + m_config.appName;
}

QString ZelvanAgentSettingsModel::commandLine() const {
    return QStringList{m_config.command, m_config.args.join(u' ')}.join(u' ');
}

namespace {

// Calls a copy of `callback`: the application answers it with a new configuration, which replaces the
// original while it runs.
template <typename Callback, typename... Args>
void call(Callback callback, const Args &...arguments) {
    if (callback)
        callback(arguments...);
}

} // namespace

void ZelvanAgentSettingsModel::changeEnabled(bool value) {
    call(m_config.onEnabledChanged, value);
}

void ZelvanAgentSettingsModel::changeT2Auto(bool value) {
    // Ignored while agent access is off, as is adding a folder.
    if (m_config.enabled)
        call(m_config.onT2AutoChanged, value);
}

void ZelvanAgentSettingsModel::addDirectory() {
    if (m_config.enabled)
        call(m_config.onAddDirectory);
}

void ZelvanAgentSettingsModel::removeDirectory(const QString &path) {
    // Not tied to the enabled flag, so a folder can be withdrawn while agent access is off.
    call(m_config.onRemoveDirectory, path);
}

void ZelvanAgentSettingsModel::copyMcpConfig() {
    copy(mcpServersSnippet(m_config.serverName, m_config.command, m_config.args), u"已复制 MCP 配置"_qs,
         u"MCP config copied"_qs);
}

void ZelvanAgentSettingsModel::copySkill() {
    copy(m_config.skillMarkdown, u"已复制 SKILL.md"_qs, u"SKILL.md copied"_qs);
}

void ZelvanAgentSettingsModel::copy(const QString &text, const QString &chinese, const QString &english) {
    // The clipboard belongs to the GUI application object, which must exist by now.
    QGuiApplication::clipboard()->setText(text);
    // The toast follows the card's language and not the locale: Chinese for exactly "zh", English
    // for anything else.
    Q_EMIT toastRequested(m_cardLanguage == u"zh" ? chinese : english);
}
