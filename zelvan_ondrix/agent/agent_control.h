#pragma once

#include "zelvan_agent/settings/agent_settings_config.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ondrix {

struct AgentSettingsState;

// The outside agent's permissions, kept in "agent_settings.json" in the user's documents folder, where the
// agent tool reads them (and may change them at any time). Each change is written at once: the file is read
// again just before the write and only the changed entries are laid over it, so the tool's own keys, their
// order and its concurrent edits survive.
class ZelvanOndrixAgentControl {
public:
    // Reads the file in the platform's documents folder; a missing, unreadable or malformed file gives the
    // defaults and nothing is written. Fails only when the platform names no documents folder.
    static QCoro::Task<std::unique_ptr<ZelvanOndrixAgentControl>> load();
    static QCoro::Task<std::unique_ptr<ZelvanOndrixAgentControl>> load(const QString &documentsFolder);

    ~ZelvanOndrixAgentControl();

    const QString &file() const;
    // Each true only for a JSON true.
    bool enabled() const;
    bool allowT2Auto() const;
    // The strings of "allowed_dirs", in order.
    QStringList allowedDirs() const;

    // Each changes the values at once and completes when the file is written; a failed write fails the
    // result and keeps the change in memory, and the next change writes it again.
    QCoro::Task<> setEnabled(bool value);
    QCoro::Task<> setT2Auto(bool value);
    // Removes the first entry equal to `dir` only.
    QCoro::Task<> removeDir(const QString &dir);

    static QString exportSkillMarkdown();

    // The agent settings page's configuration from the current values. Its change callbacks start the write
    // without waiting for it and then call `refresh`; adding a folder calls `addFolder` and changes nothing.
    ZelvanAgentSettingsConfig settingsConfig(std::function<void()> addFolder,
                                             std::function<void()> refresh) const;

private:
    explicit ZelvanOndrixAgentControl(std::shared_ptr<AgentSettingsState> state);

    // Shared with the writes still under way, which may outlive the control.
    std::shared_ptr<AgentSettingsState> m_state;
};

} // namespace ondrix
