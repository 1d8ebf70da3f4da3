#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Everything the agent settings page shows and does; the application builds a new one after each change.
struct ZelvanAgentSettingsConfig {
    QString appName;
    // The key of the agent tool in an agent host's "mcpServers" configuration.
    QString serverName;
    // The program that starts the agent tool, and its arguments.
    QString command;
    QStringList args;
    QString skillMarkdown;
    bool enabled = false;
    // Operations that would need the user's confirmation run without asking.
    bool allowT2Auto = false;
    // Folders the agent may read and write, in the order the page lists them.
    QStringList allowedDirs;
    std::function<void(bool)> onEnabledChanged;
    std::function<void(bool)> onT2AutoChanged;
    std::function<void()> onAddDirectory;
    std::function<void(const QString &)> onRemoveDirectory;
    QString title;
    QString sectionTitle;
};
