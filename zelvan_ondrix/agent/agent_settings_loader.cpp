/*
 * Loads the agent control in a coroutine started by the constructor and feeds its values to the
 * settings page's model. Success stores the control, fills the model and reports Ready; a failure
 * is logged and reports Failed, from where a retry runs the same coroutine again. After that, each
 * change made on the page calls back into the refresh step, which replaces the model's
 * configuration with one made from the same control.
 */
#include "zelvan_ondrix/agent/agent_settings_loader.h"

#include "zelvan_ondrix/agent/agent_logging.h"

#include <QPointer>

namespace ondrix {

namespace {

// One function for the whole process, made on first use. It is read when a load starts, so a
// replacement also applies to a later retry of an existing loader.
AgentSettingsLoader::Load &currentLoad() {
    static AgentSettingsLoader::Load load = [] { return ZelvanOndrixAgentControl::load(); };
    return load;
}

} // namespace

AgentSettingsLoader::AgentSettingsLoader(QObject *parent)
    : QObject(parent) {
    // The coroutine starts running here, and dropping the task object does not cancel it.
    [[maybe_unused]] const QCoro::Task<> loading = loadControl();
}

AgentSettingsLoader::~AgentSettingsLoader() = default;

void AgentSettingsLoader::setLoad(Load load) {
    currentLoad() = std::move(load);
}

void AgentSettingsLoader::setLanguage(const QString &language) {
    if (m_language == language)
        return;
    m_language = language;
    Q_EMIT languageChanged();
}

QString AgentSettingsLoader::choose(const QString &english, const QString &chinese) const {
    // Any language other than "zh" gets the English text.
    return m_language == u"zh" ? chinese : english;
}

QString AgentSettingsLoader::failureTitle() const {
    return choose(u"AI Agent Access"_qs, u"AI Agent 接入"_qs);
}

QString AgentSettingsLoader::failureHeading() const {
    return choose(u"Agent settings could not be loaded"_qs, u"无法加载 Agent 设置"_qs);
}

QString AgentSettingsLoader::failureMessage() const {
    return choose(u"The documents folder, where these settings are kept, could not be found."_qs,
                  u"找不到保存这些设置的文档文件夹。"_qs);
}

QString AgentSettingsLoader::retryLabel() const {
    return choose(u"Try again"_qs, u"重试"_qs);
}

void AgentSettingsLoader::retry() {
    // Keeps a second load from running beside the first and a loaded control from being replaced.
    if (m_status != Failed)
        return;
    setStatus(Loading);
    [[maybe_unused]] const QCoro::Task<> loading = loadControl();
}

QCoro::Task<> AgentSettingsLoader::loadControl() {
    // Taken before the first wait, because the loader may be deleted while the coroutine is
    // suspended; no member may be touched after the wait until this has been checked.
    const QPointer<AgentSettingsLoader> guard(this);
    std::unique_ptr<ZelvanOndrixAgentControl> control;
    try {
        control = co_await currentLoad()();
    } catch (const std::exception &error) {
        qCWarning(lcOndrixAgent) << "cannot load the agent settings:" << error.what();
    } catch (...) {
        qCWarning(lcOndrixAgent) << "cannot load the agent settings";
    }
    if (!guard)
        co_return;
    // Reached after either exception and also when the load returned null without throwing.
    if (!control) {
        setStatus(Failed);
        co_return;
    }
    m_control = std::move(control);
    // Needs `m_control` to be set, and comes before Ready so that whoever reacts to the status
    // finds the page already configured.
    refresh();
    setStatus(Ready);
}

void AgentSettingsLoader::setStatus(Status status) {
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void AgentSettingsLoader::refresh() {
    // The configuration reflects the values at this moment, so a change shows only once a new one
    // is made.
    m_settings.setConfig(m_control->settingsConfig(
        [this] { m_settings.requestToast(u"Use --allow-dir on the CLI to authorize folders"_qs); },
        [this] { refresh(); }));
}

} // namespace ondrix
