/*
 * Limits how often each transfer's progress is passed on. A snapshot either goes straight to the
 * callback or replaces the one held for its transfer, and a single timer shared by all transfers
 * later delivers what is held and sets itself again while anything remains.
 */
#include "zelvan_ondrix/app/snapshot_pacer.h"

#include <QList>

namespace ondrix {

using namespace transfer;

SnapshotPacer::SnapshotPacer(Deliver deliver, MonotonicClock clock, ThrottleScheduler scheduler)
    : m_deliver(std::move(deliver))
    , m_clock(std::move(clock))
    , m_scheduler(std::move(scheduler)) {}

void SnapshotPacer::offer(const TransferSession &snapshot) {
    // The direction is part of the key, so a send and a receive with the same session id are paced
    // apart.
    const QString key = snapshot.sessionId() + u'_' + enumName(snapshot.direction());
    const TimePoint now = m_clock();
    const auto found = m_transfers.find(key);
    const bool progress = found != m_transfers.end() && found->status == snapshot.status();
    // After a delivery at 0 ms, progress at 40 ms is held and a 60 ms timer set; progress at 70 ms
    // replaces it, and only that one goes out at 100 ms.
    if (progress && !isTerminal(snapshot.status()) && now < found->delivered + interval) {
        found->held = snapshot;
        scheduleBy(found->delivered + interval, now);
        return;
    }
    // What was held back is older than this snapshot, which goes at once.
    if (isTerminal(snapshot.status()))
        m_transfers.remove(key);
    else
        m_transfers.insert(key, {snapshot.status(), now, std::nullopt});
    // Comes after the map is updated, because the callback may call back into this object.
    m_deliver(snapshot);
}

void SnapshotPacer::clear() {
    m_transfers.clear();
    m_timer.reset();
}

void SnapshotPacer::scheduleBy(TimePoint due, TimePoint now) {
    // A pending timer is left alone, as deliverDue looks at every transfer and sets the next one.
    // Rounding up keeps it from firing just before the due time: 59.2 ms becomes 60.
    if (!m_timer)
        m_timer =
            m_scheduler(std::chrono::ceil<std::chrono::milliseconds>(due - now), [this] { deliverDue(); });
}

void SnapshotPacer::deliverDue() {
    // Must be cleared first, or scheduleBy below would take the spent timer for a pending one and
    // set none.
    m_timer.reset();
    const TimePoint now = m_clock();
    QList<TransferSession> due;
    std::optional<TimePoint> next;
    for (Paced &paced : m_transfers) {
        if (!paced.held)
            continue;
        const TimePoint at = paced.delivered + interval;
        if (at > now) {
            next = next ? std::min(*next, at) : at;
            continue;
        }
        // Emptying `held` keeps the snapshot from being delivered twice, and the next interval
        // counts from now.
        due.append(*std::exchange(paced.held, std::nullopt));
        paced.delivered = now;
    }
    if (next)
        scheduleBy(*next, now);
    // Taken out first: a delivery may offer or clear again.
    for (const TransferSession &snapshot : std::as_const(due))
        m_deliver(snapshot);
}

} // namespace ondrix
