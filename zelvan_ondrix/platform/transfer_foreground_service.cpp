/*
 * Follows the list of active transfers and turns its changes into start, update and stop requests.
 * syncActiveSessions compares the list with m_running: the first non-empty list starts the
 * service, later ones pass through the throttler to emitUpdate, and an empty one stops it.
 * Payloads are summed over all sessions just before sending. Failures caught while sending are
 * logged, whereas shutdown awaits its stop request and lets an error reach its caller.
 */
#include "zelvan_ondrix/platform/transfer_foreground_service.h"

#include "zelvan_ondrix/platform/platform_log.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"

#include <algorithm>
#include <exception>

namespace ondrix {

using transfer::TransferDirection;

// An empty requester is replaced by one that answers false, so that it can be called without a
// check. The throttler's callback captures this object's address, which must stay valid while an
// update is pending.
TransferForegroundService::TransferForegroundService(Invoke invoke, PermissionRequester permissionRequester,
                                                     transfer::MonotonicClock clock,
                                                     transfer::ThrottleScheduler scheduler)
    : m_invoke(std::move(invoke))
    , m_permissionRequester(permissionRequester
                                ? std::move(permissionRequester)
                                : PermissionRequester([]() -> QCoro::Task<bool> { co_return false; }))
    , m_throttler(
          updateInterval, [this](const QList<transfer::TransferSession> &sessions) { emitUpdate(sessions); },
          std::move(clock), std::move(scheduler)) {}

TransferForegroundService::Payload
TransferForegroundService::buildPayload(const QList<transfer::TransferSession> &sessions) {
    double speed = 0;
    qint64 transferred = 0;
    qint64 total = 0;
    bool sends = false;
    bool receives = false;
    // Byte counts are added up before dividing, so large transfers weigh more: 100 of 100 bytes
    // and 0 of 300 give 0.25, not the average 0.5.
    for (const auto &session : sessions) {
        speed += session.speedBytesPerSec();
        transferred += session.transferredBytes();
        total += session.totalBytes();
        (session.direction() == TransferDirection::send ? sends : receives) = true;
    }
    const char *title = sends && receives ? "正在传输文件" : sends ? "正在发送文件" : "正在接收文件";
    Payload payload = Payload::object();
    payload["activeCount"] = sessions.size();
    payload["bytesPerSecond"] = speed;
    // Without a known total the progress is JSON null rather than zero, which also avoids a
    // division by zero. The clamp keeps the fraction within 0 to 1 if more bytes were counted than
    // announced.
    payload["progress"] =
        total < 1 ? Payload() : Payload(std::clamp(double(transferred) / double(total), 0.0, 1.0));
    payload["title"] = title;
    payload["text"] =
        (QString::number(sessions.size()) + u" 个传输 · "_qs + transfer::SpeedMeter::formatSpeed(speed))
            .toStdString();
    return payload;
}

void TransferForegroundService::syncActiveSessions(const QList<transfer::TransferSession> &sessions) {
    if (!sessions.isEmpty() && !m_running) {
        m_running = true;
        requestPermissionOnce();
        send(u"start"_qs, buildPayload(sessions));
        // The start request has just carried this list, so it counts as an emission for the
        // throttler's interval.
        m_throttler.markEmitted();
    } else if (!sessions.isEmpty()) {
        m_throttler.submit(sessions);
    } else if (m_running) {
        m_running = false;
        // A waiting update is dropped before the stop goes out, so that it cannot follow it.
        m_throttler.cancelPending();
        send(u"stop"_qs, buildPayload(sessions));
    }
}

// Does nothing more when the service is not running, so a second call sends no second stop. The
// flag is cleared before the await, so a call made meanwhile sees it as stopped.
QCoro::Task<> TransferForegroundService::shutdown() {
    m_throttler.cancelPending();
    if (!m_running)
        co_return;
    m_running = false;
    QString action = u"stop"_qs;
    Payload payload = buildPayload({});
    co_await m_invoke(std::move(action), std::move(payload));
}

void TransferForegroundService::emitUpdate(const QList<transfer::TransferSession> &sessions) {
    // Guards against an update the throttler delivers after the service has stopped.
    if (m_running)
        send(u"update"_qs, buildPayload(sessions));
}

void TransferForegroundService::requestPermissionOnce() {
    // The flag is set before the request is made, so a failed request is not repeated on a later
    // start.
    if (std::exchange(m_permissionRequested, true))
        return;
    // The answer is not used: the requests go out either way.
    try {
        m_permissionRequester();
    } catch (const std::exception &error) {
        qCDebug(lcOndrixPlatform) << "foreground service permission request failed:" << error.what();
    }
}

void TransferForegroundService::send(const QString &action, Payload payload) {
    try {
        m_invoke(action, std::move(payload));
    } catch (const std::exception &error) {
        qCDebug(lcOndrixPlatform) << "foreground service request" << action << "failed:" << error.what();
    }
}

} // namespace ondrix
