#pragma once

#include "zelvan_transfer/core/models/transfer_session.h"
#include "zelvan_transfer/core/transfer/throttler.h"

#include <QHash>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace ondrix {

// Passes the snapshots of transfers on: a transfer's first snapshot, every change of its status and its last
// one at once, and of the progress in between the newest at most every `interval` per transfer. A transfer
// of thousands of small files makes a snapshot for every file that starts and ends, hundreds a second, and
// each one would rebuild the screens; a person reads a few a second, and the engine already limits the
// progress of one upload in the same way.
class SnapshotPacer {
public:
    using Deliver = std::function<void(const transfer::TransferSession &)>;

    static constexpr std::chrono::milliseconds interval{100};

    explicit SnapshotPacer(Deliver deliver, transfer::MonotonicClock clock = transfer::systemMonotonicClock(),
                           transfer::ThrottleScheduler scheduler = transfer::defaultThrottleScheduler());

    void offer(const transfer::TransferSession &snapshot);
    // Forgets the snapshots held back; none of them is delivered.
    void clear();

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    struct Paced {
        transfer::TransferStatus status;
        TimePoint delivered;
        std::optional<transfer::TransferSession> held;
    };

    void deliverDue();
    void scheduleBy(TimePoint due, TimePoint now);

    Deliver m_deliver;
    transfer::MonotonicClock m_clock;
    transfer::ThrottleScheduler m_scheduler;
    // By session id and direction.
    QHash<QString, Paced> m_transfers;
    std::unique_ptr<transfer::ThrottleTimerHandle> m_timer;
};

} // namespace ondrix
