#pragma once

#include "zelvan_platform/live_island.h"
#include "zelvan_transfer/core/models/transfer_session.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <nlohmann/json.hpp>

namespace ondrix {

// The application's bridge to the operating system: opens a received file or shows it in its folder with
// the platform's file manager, and forwards the phone-only requests (foreground service, media scan,
// multicast lock, live island), which complete at once on a desktop without any effect.
class PlatformBridge {
public:
    using Payload = nlohmann::ordered_json;

    // Each starts the platform's opener with the path as one argument, never through a shell, and waits for
    // it to end. Only a failure to start it is reported. These two live in the zelvan_ondrix_file_manager
    // library (zelvan_ondrix/file_manager/), which talks to the desktop's file manager, on Linux over the
    // session bus, so that code without a desktop links the rest of the bridge alone.
    static QCoro::Task<> openFile(QString path);
    static QCoro::Task<> revealInFolder(QString path);

    // `action` is "start", "update" or "stop".
    static QCoro::Task<> transferServiceInvoke(QString action, Payload payload);
    static QCoro::Task<> scanMediaFile(QString path);
    static QCoro::Task<> releaseMulticastLock();

    // Progress of a transferring session reaches the island at most every 1.5 s; every other status goes
    // through at once. Errors are swallowed.
    static QCoro::Task<> updateTransferIsland(transfer::TransferSession session);
    static QCoro::Task<> dismissTransferIsland();

    // The island's content for `session`.
    static ZelvanLiveIslandState islandState(const transfer::TransferSession &session);

private:
    static QCoro::Task<std::optional<Payload>> invoke(QString method, Payload arguments);
};

} // namespace ondrix
