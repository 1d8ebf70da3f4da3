#pragma once

#include "zelvan_agent/settings/agent_settings_config.h"
#include "zelvan_agent/settings/directory_list_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the agent settings page shows, from the configuration the application hands it, and the page's
// actions. The page keeps nothing of its own: the application answers each change with a new configuration.
class ZelvanAgentSettingsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY changed)
    Q_PROPERTY(QString enabledSubtitle READ enabledSubtitle NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool allowT2Auto READ allowT2Auto NOTIFY changed)
    // The confirmation switch and the add-folder row act only while access is on.
    Q_PROPERTY(bool canChangeT2Auto READ enabled NOTIFY changed)
    Q_PROPERTY(bool canAddDirectory READ enabled NOTIFY changed)
    Q_PROPERTY(ZelvanAgentDirectoryListModel *directories READ directories CONSTANT)
    Q_PROPERTY(QString serverName READ serverName NOTIFY changed)
    // The command and its arguments as one line.
    Q_PROPERTY(QString commandLine READ commandLine NOTIFY changed)

public:
    explicit ZelvanAgentSettingsModel(ZelvanAgentSettingsConfig config = {}, QObject *parent = nullptr);

    // The agent host's configuration for the tool: {"mcpServers": {serverName: {"command", "args"}}},
    // indented by two spaces per level.
    static QString mcpServersSnippet(const QString &serverName, const QString &command,
                                     const QStringList &args);

    void setConfig(ZelvanAgentSettingsConfig config);
    const ZelvanAgentSettingsConfig &config() const { return m_config; }

    QString title() const { return m_config.title; }
    QString sectionTitle() const { return m_config.sectionTitle; }
    QString enabledSubtitle() const;
    bool enabled() const { return m_config.enabled; }
    bool allowT2Auto() const { return m_config.allowT2Auto; }
    ZelvanAgentDirectoryListModel *directories() { return &m_directories; }
    QString serverName() const { return m_config.serverName; }
    QString commandLine() const;

    Q_INVOKABLE void changeEnabled(bool value);
    Q_INVOKABLE void changeT2Auto(bool value);
    Q_INVOKABLE void addDirectory();
    // Works whether access is on or off.
    Q_INVOKABLE void removeDirectory(const QString &path);
    // Each puts its text on the clipboard and asks the page for its toast.
    Q_INVOKABLE void copyMcpConfig();
    Q_INVOKABLE void copySkill();

    // The connection card's language: "zh" on this page, which gives Chinese copy toasts; any other gives
    // English ones.
    void setCardLanguage(const QString &language) { m_cardLanguage = language; }

    // The page shows `message` as a toast while it is on screen.
    void requestToast(const QString &message) { Q_EMIT toastRequested(message); }

Q_SIGNALS:
    void changed();
    void toastRequested(const QString &message);

private:
    void copy(const QString &text, const QString &chinese, const QString &english);

    ZelvanAgentSettingsConfig m_config;
    ZelvanAgentDirectoryListModel m_directories;
    QString m_cardLanguage = u"zh"_qs;
};
