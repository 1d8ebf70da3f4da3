#pragma once

#include "zelvan_platform/platform_bridge.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

enum class ZelvanLiveIslandKind { progress };

// A live-activity notice showing a transfer's progress outside the application.
class ZelvanLiveIslandState {
public:
    struct Fields {
        QString id;
        QString title;
        QString subtitle;
        QString chipText;
        ZelvanLiveIslandKind kind = ZelvanLiveIslandKind::progress;
        bool active = false;
        double progress = 0;
        std::optional<quint32> accentColor; // ARGB
        bool fallbackToNotification = false;
        std::optional<QString> launchAction;
    };

    explicit ZelvanLiveIslandState(Fields fields)
        : m_fields(std::move(fields)) {}

    const Fields &fields() const { return m_fields; }

    // The request's arguments: every field in order, "progress" clamped to 0..1, unset values as null.
    zelvan_platform::PlatformArguments toMap() const;

private:
    Fields m_fields;
};

class ZelvanLiveIsland {
public:
    // False without a request for an empty title; otherwise the platform's answer, false when there is none
    // (always on a desktop).
    static QCoro::Task<bool> show(ZelvanLiveIslandState state);
    static QCoro::Task<> dismiss();
};
