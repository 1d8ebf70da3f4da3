#pragma once

#include "zelvan_ondrix/platform/platform_bridge.h"
#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/transfer/throttler.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>

namespace ondrix {

// Mirrors the transfers in progress into the platform's foreground-service request: "start" with the first
// transfer, throttled "update"s while any run, "stop" when none is left. The payload texts are Chinese in
// every interface language.
class TransferForegroundService {
public:
    using Payload = PlatformBridge::Payload;
    using Invoke = std::function<QCoro::Task<>(QString action, Payload payload)>;
    using PermissionRequester = std::function<QCoro::Task<bool>()>;

    static constexpr std::chrono::milliseconds updateInterval{1500};

    explicit TransferForegroundService(
        Invoke invoke = PlatformBridge::transferServiceInvoke, PermissionRequester permissionRequester = {},
        transfer::MonotonicClock clock = transfer::systemMonotonicClock(),
        transfer::ThrottleScheduler scheduler = transfer::defaultThrottleScheduler());

    // The whole list of active transfers, after every change of it.
    void syncActiveSessions(const QList<transfer::TransferSession> &sessions);
    QCoro::Task<> shutdown();

    bool isRunning() const { return m_running; }

private:
    void emitUpdate(const QList<transfer::TransferSession> &sessions);
    void requestPermissionOnce();
    // Requests are not awaited; the desktop's complete at once.
    void send(const QString &action, Payload payload);
    static Payload buildPayload(const QList<transfer::TransferSession> &sessions);

    Invoke m_invoke;
    PermissionRequester m_permissionRequester;
    // The sessions rather than their payload wait here: the payload is made only for what goes out, not for
    // every one of the hundreds of changes a second that a receive of many small files makes.
    transfer::Throttler<QList<transfer::TransferSession>> m_throttler;
    bool m_running = false;
    bool m_permissionRequested = false;
};

} // namespace ondrix
