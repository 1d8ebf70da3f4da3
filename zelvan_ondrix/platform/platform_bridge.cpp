/*
 * Turns transfer state into live island content and passes the other platform requests to one
 * common endpoint. The service, media scan and multicast calls each build a method name and a
 * payload and await invoke, which completes without acting on them. Island updates go through a
 * time check that all sessions share, then to ZelvanLiveIsland, and failures there end in the
 * debug log instead of reaching the awaiting caller.
 */
#include "zelvan_ondrix/platform/platform_bridge.h"

#include "zelvan/core/error_text.h"
#include "zelvan_ondrix/platform/platform_log.h"
#include "zelvan_transfer/core/transfer/speed_meter.h"

#include <chrono>
#include <cmath>

namespace ondrix {

namespace {

using transfer::TransferStatus;

// Holds the time of the last update let through, for whichever session it was; it is empty until
// the first one, which therefore always passes.
std::optional<std::chrono::steady_clock::time_point> lastIslandUpdate;

} // namespace

// Arguments are built before each co_await: GCC 12 mishandles temporaries inside a co_await expression.

QCoro::Task<std::optional<PlatformBridge::Payload>> PlatformBridge::invoke(QString method,
                                                                           Payload arguments) {
    static_cast<void>(method);
    static_cast<void>(arguments);
    co_return std::nullopt;
}

QCoro::Task<> PlatformBridge::transferServiceInvoke(QString action, Payload payload) {
    // "start" becomes "transferService.start".
    QString method = u"transferService."_qs + action;
    co_await invoke(std::move(method), std::move(payload));
}

QCoro::Task<> PlatformBridge::scanMediaFile(QString path) {
    Payload arguments{{"path", path.toStdString()}};
    QString method = u"scanMediaFile"_qs;
    co_await invoke(std::move(method), std::move(arguments));
}

QCoro::Task<> PlatformBridge::releaseMulticastLock() {
    QString method = u"releaseMulticastLock"_qs;
    co_await invoke(std::move(method), Payload::object());
}

ZelvanLiveIslandState PlatformBridge::islandState(const transfer::TransferSession &session) {
    // The same fraction feeds the bar and the chip text, where it is rounded to a whole percent:
    // 0.256 shows as "26%".
    const double progress = session.overallProgress();
    const bool sending = session.direction() == transfer::TransferDirection::send;
    return ZelvanLiveIslandState({
        .id = u"ondrix_transfer"_qs,
        .title = sending ? u"正在发送文件"_qs : u"正在接收文件"_qs,
        .subtitle = transfer::SpeedMeter::formatBytes(session.transferredBytes()) + u" / "_qs +
                    transfer::SpeedMeter::formatBytes(session.totalBytes()),
        .chipText = QString::number(std::lround(progress * 100)) + u"%"_qs,
        .kind = ZelvanLiveIslandKind::progress,
        .active = session.status() == TransferStatus::transferring ||
                  session.status() == TransferStatus::waitingAccept,
        .progress = progress,
        .fallbackToNotification = true,
    });
}

QCoro::Task<> PlatformBridge::updateTransferIsland(transfer::TransferSession session) {
    using namespace std::chrono_literals;
    const auto now = std::chrono::steady_clock::now();
    // After an update at 0 ms, a transferring one at 1000 ms is dropped and not kept for later,
    // while one at 1500 ms passes, as the comparison is strict. The steady clock keeps changes of
    // the system time from disturbing this.
    if (session.status() == TransferStatus::transferring && lastIslandUpdate &&
        now - *lastIslandUpdate < 1500ms)
        co_return;
    // Stamped before the await, so that calls arriving while the island is still being shown are
    // already held back, and a failed attempt counts too. Updates of other statuses also restart
    // the interval.
    lastIslandUpdate = now;
    try {
        auto state = islandState(session);
        co_await ZelvanLiveIsland::show(std::move(state));
    } catch (...) {
        qCDebug(lcOndrixPlatform) << "showing the transfer island failed:"
                                  << zelvanErrorText(std::current_exception());
    }
}

QCoro::Task<> PlatformBridge::dismissTransferIsland() {
    try {
        co_await ZelvanLiveIsland::dismiss();
    } catch (...) {
        qCDebug(lcOndrixPlatform) << "dismissing the transfer island failed:"
                                  << zelvanErrorText(std::current_exception());
    }
}

} // namespace ondrix
