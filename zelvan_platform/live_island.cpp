/*
 * Sends the transfer progress to the platform's live island through the platform bridge. show()
 * turns a state into an argument map and reports whether the platform displayed it; dismiss()
 * sends a fixed id and ignores the answer.
 */
#include "zelvan_platform/live_island.h"

#include <algorithm>

using zelvan_platform::PlatformArguments;
using zelvan_platform::PlatformBridge;
using zelvan_platform::PlatformMethod;

PlatformArguments zelvan_platform::PlatformRequests::liveIslandDismiss() {
    return {{"id", "ondrix_transfer"}};
}

PlatformArguments ZelvanLiveIslandState::toMap() const {
    const auto text = [](const QString &value) { return value.toStdString(); };
    PlatformArguments map = PlatformArguments::object();
    map["id"] = text(m_fields.id);
    map["title"] = text(m_fields.title);
    map["subtitle"] = text(m_fields.subtitle);
    map["chipText"] = text(m_fields.chipText);
    map["kind"] = "progress";
    map["active"] = m_fields.active;
    // Forces the value into 0 to 1, so 1.2 is sent as 1.0.
    map["progress"] = std::clamp(m_fields.progress, 0.0, 1.0);
    map["accentColor"] =
        m_fields.accentColor ? PlatformArguments(*m_fields.accentColor) : PlatformArguments();
    map["fallbackToNotification"] = m_fields.fallbackToNotification;
    // Like the accent colour, an unset action keeps its key and carries an empty value.
    map["launchAction"] =
        m_fields.launchAction ? PlatformArguments(text(*m_fields.launchAction)) : PlatformArguments();
    return map;
}

QCoro::Task<bool> ZelvanLiveIsland::show(ZelvanLiveIslandState state) {
    // A state without a title is refused before the platform is called.
    if (state.fields().title.isEmpty())
        co_return false;
    auto arguments = state.toMap();
    const auto shown =
        co_await PlatformBridge::optional<bool>(PlatformMethod::liveIslandShow, std::move(arguments));
    // No answer from the platform counts as not shown.
    co_return shown.value_or(false);
}

QCoro::Task<> ZelvanLiveIsland::dismiss() {
    auto arguments = zelvan_platform::PlatformRequests::liveIslandDismiss();
    co_await PlatformBridge::optional<bool>(PlatformMethod::liveIslandDismiss, std::move(arguments));
}
