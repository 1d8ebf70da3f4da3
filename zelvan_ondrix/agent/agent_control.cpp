/*
 * Keeps the agent's settings in a JSON file and hands the settings page its values and callbacks.
 * A change is a function on the JSON object: it is applied to the values in memory at once,
 * remembered as unwritten, and replayed over the file's current content by a queued write. This
 * way entries that something else put in the file meanwhile are kept. The control, the page's
 * callbacks and the writes share one state object, so a write can finish after the control is
 * gone.
 */
#include "zelvan_ondrix/agent/agent_control.h"

#include "zelvan/storage/atomic_text_writer.h"
#include "zelvan/storage/serial_queue.h"
#include "zelvan_agent/skill_exporter.h"
#include "zelvan_ondrix/agent/agent_registry.h"
#include "zelvan_ondrix/app/detached_task.h"
#include "zelvan_ondrix/services/host_services.h"

#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

namespace ondrix {

namespace {

using Json = nlohmann::ordered_json;
using Change = std::function<void(Json &)>;

const char *const enabledKey = "enabled";
const char *const allowT2AutoKey = "allow_t2_auto";
const char *const allowedDirsKey = "allowed_dirs";

// The agent tool's MCP mode, as an agent host starts it.
const QString agentToolCommand = u"uv"_qs;
QString agentToolScript() {
    return homeDir() + u"/.zelvan-ondrix/agent/zelvan_ondrix_agent.py"_qs;
}

// The file's object; none when it is missing, unreadable, not JSON or not an object.
std::optional<Json> readObject(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    // readAll does not report a failure itself, so a partly read file is caught here.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    // With exceptions turned off, bad JSON gives a discarded value, which the object check below
    // turns away.
    Json value = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    if (!value.is_object())
        return std::nullopt;
    return value;
}

// Only a JSON true counts: a missing key, the number 1 or the string "true" all read as false, so
// a switch is off unless plainly set.
bool isTrue(const Json &values, const char *key) {
    const auto found = values.find(key);
    return found != values.end() && found->is_boolean() && found->get<bool>();
}

Change setFlag(const char *key, bool value) {
    // The pointer is kept, not the text, so the key must outlive the change; the constants above
    // do.
    return [key, value](Json &values) { values[key] = value; };
}

// Takes out one entry per call: removing "a" from ["a", "b", "a"] leaves ["b", "a"]. Without a
// match, or without an array under the key, it does nothing, so it can be replayed over a file
// that has changed.
Change removeFirst(const QString &dir) {
    return [dir = dir.toStdString()](Json &values) {
        const auto found = values.find(allowedDirsKey);
        if (found == values.end() || !found->is_array())
            return;
        for (auto entry = found->begin(); entry != found->end(); ++entry) {
            if (entry->is_string() && entry->get_ref<const std::string &>() == dir) {
                // Erasing invalidates the iterator, so the loop must end here.
                found->erase(entry);
                return;
            }
        }
    };
}

// Writes of the file never overlap, whichever control started them.
ZelvanSerialQueue &settingsWrites() {
    static ZelvanSerialQueue queue;
    return queue;
}

} // namespace

// Held by shared pointer, because callbacks and queued writes may outlast the control that made
// it.
struct AgentSettingsState {
    QString file;
    Json values = Json::object();
    // Changes made in memory that the file does not hold yet.
    QList<Change> unwritten;
};

namespace {

// Lays the unwritten changes over the file as it is now. When the file cannot be read as an object, the
// values in memory (which hold the changes) replace it.
QCoro::Task<> writeChanges(std::shared_ptr<AgentSettingsState> state) {
    // Fixed before the wait, since more changes can be appended during it. With two unwritten at
    // the start and a third arriving meanwhile, the file gets the first two, and the third stays
    // for its own write.
    const qsizetype count = state->unwritten.size();
    // An earlier write may already have taken this one's change along with its own, which leaves
    // nothing to do.
    if (count == 0)
        co_return;
    std::optional<Json> current = readObject(state->file);
    // The values in memory already hold the changes, so these are replayed only over the file's
    // content. Replaying a removal over memory could take out a second, equal entry.
    Json merged = current ? *current : state->values;
    if (current) {
        for (const Change &change : std::as_const(state->unwritten).first(count))
            change(merged);
    }
    // Written compactly on one line; invalid UTF-8 is replaced, where the default handling would
    // throw.
    const QString text = QString::fromStdString(merged.dump(-1, ' ', false, Json::error_handler_t::replace));
    // If this throws, the lines below do not run and the changes stay unwritten, so the next write
    // tries them again.
    co_await writeTextAtomic(state->file, text);
    state->unwritten.remove(0, count);
    // The merged object lacks the changes that came in during the write; without this step, taking
    // it over would undo them in memory.
    for (const Change &change : std::as_const(state->unwritten))
        change(merged);
    state->values = std::move(merged);
}

// Not a coroutine itself: a lambda made inside a co_await expression would be destroyed twice by GCC 12.
QCoro::Task<> change(std::shared_ptr<AgentSettingsState> state, Change apply) {
    // Memory comes first, so the getters give the new value before the write has ended. The change
    // must be in the list before the write is queued, because the write takes its work from there.
    apply(state->values);
    state->unwritten.append(std::move(apply));
    return settingsWrites().run([state] { return writeChanges(state); });
}

} // namespace

QCoro::Task<std::unique_ptr<ZelvanOndrixAgentControl>> ZelvanOndrixAgentControl::load() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        throw std::runtime_error("the platform names no documents folder");
    co_return co_await load(documents);
}

QCoro::Task<std::unique_ptr<ZelvanOndrixAgentControl>>
ZelvanOndrixAgentControl::load(const QString &documentsFolder) {
    auto state = std::make_shared<AgentSettingsState>();
    state->file = documentsFolder + u"/agent_settings.json"_qs;
    // A missing or unusable file starts as an empty object: both switches off and no folders.
    state->values = readObject(state->file).value_or(Json::object());
    co_return std::unique_ptr<ZelvanOndrixAgentControl>(new ZelvanOndrixAgentControl(std::move(state)));
}

ZelvanOndrixAgentControl::ZelvanOndrixAgentControl(std::shared_ptr<AgentSettingsState> state)
    : m_state(std::move(state)) {}

ZelvanOndrixAgentControl::~ZelvanOndrixAgentControl() = default;

const QString &ZelvanOndrixAgentControl::file() const {
    return m_state->file;
}

bool ZelvanOndrixAgentControl::enabled() const {
    return isTrue(m_state->values, enabledKey);
}

bool ZelvanOndrixAgentControl::allowT2Auto() const {
    return isTrue(m_state->values, allowT2AutoKey);
}

QStringList ZelvanOndrixAgentControl::allowedDirs() const {
    QStringList dirs;
    const auto found = m_state->values.find(allowedDirsKey);
    if (found == m_state->values.end() || !found->is_array())
        return dirs;
    // Entries that are not strings are left out of the result but stay in the values, so a later
    // write keeps them.
    for (const Json &entry : *found) {
        if (entry.is_string())
            dirs << QString::fromStdString(entry.get<std::string>());
    }
    return dirs;
}

QCoro::Task<> ZelvanOndrixAgentControl::setEnabled(bool value) {
    return change(m_state, setFlag(enabledKey, value));
}

QCoro::Task<> ZelvanOndrixAgentControl::setT2Auto(bool value) {
    return change(m_state, setFlag(allowT2AutoKey, value));
}

QCoro::Task<> ZelvanOndrixAgentControl::removeDir(const QString &dir) {
    return change(m_state, removeFirst(dir));
}

QString ZelvanOndrixAgentControl::exportSkillMarkdown() {
    return SkillExporter::exportMarkdown(buildOndrixAgentRegistry());
}

// The values are a snapshot taken at this call, so a new configuration is needed to show a change.
// Both functions are called without a check, so `refresh` must not be empty.
ZelvanAgentSettingsConfig ZelvanOndrixAgentControl::settingsConfig(std::function<void()> addFolder,
                                                                   std::function<void()> refresh) const {
    // Started, not awaited: the page shows the new value while the file is being written.
    auto save = [state = m_state, refresh = std::move(refresh)](Change apply) {
        // The change is already in memory when this returns, so a configuration built inside
        // `refresh` shows it, even if the write fails later.
        detach(change(state, std::move(apply)), "saving the agent settings");
        refresh();
    };
    // Filled member by member: GCC 12 destroys lambdas held in a designated initialiser list twice.
    ZelvanAgentSettingsConfig config;
    config.appName = u"ZelVan Ondrix"_qs;
    config.serverName = u"zelvan-ondrix-agent"_qs;
    config.command = agentToolCommand;
    config.args = {u"run"_qs, agentToolScript(), u"--mcp"_qs};
    config.skillMarkdown = exportSkillMarkdown();
    config.enabled = enabled();
    config.allowT2Auto = allowT2Auto();
    config.allowedDirs = allowedDirs();
    // Each callback has its own copy of `save`, and with it a share in the state, so it does not
    // depend on this control staying alive.
    config.onEnabledChanged = [save](bool value) { save(setFlag(enabledKey, value)); };
    config.onT2AutoChanged = [save](bool value) { save(setFlag(allowT2AutoKey, value)); };
    // Goes straight to the caller's function: unlike the other callbacks, it neither saves nor
    // refreshes here.
    config.onAddDirectory = std::move(addFolder);
    config.onRemoveDirectory = [save](const QString &dir) { save(removeFirst(dir)); };
    config.title = u"Agent 访问"_qs;
    config.sectionTitle = u"Agent 控制"_qs;
    return config;
}

} // namespace ondrix
