/*
 * Replaces the throttler's timer with a list: each scheduling call appends an entry and returns a
 * handle that can only mark it cancelled. No time passes here, so a callback runs only through
 * fireLast() or when a test calls it.
 */
#pragma once

#include "zelvan_transfer/core/transfer/throttler.h"

#include <QList>
#include <QTest>
#include <memory>

// Records what the throttler schedules; the test fires the trailing emission itself.
class FakeScheduler {
public:
    struct Scheduled {
        std::chrono::milliseconds delay;
        std::function<void()> callback;
        bool cancelled = false;
    };

    transfer::ThrottleScheduler scheduler() {
        return [this](std::chrono::milliseconds delay, std::function<void()> callback) {
            // List and handle share the entry, so a cancellation still shows in scheduled() after
            // the handle is gone.
            auto entry = std::make_shared<Scheduled>(Scheduled{delay, std::move(callback)});
            m_scheduled << entry;
            return std::make_unique<Handle>(entry);
        };
    }

    const QList<std::shared_ptr<Scheduled>> &scheduled() const { return m_scheduled; }

    void fireLast() {
        // On failure QVERIFY leaves only this function; the calling test runs on.
        QVERIFY(!m_scheduled.isEmpty() && !m_scheduled.last()->cancelled);
        m_scheduled.last()->callback();
    }

private:
    class Handle : public transfer::ThrottleTimerHandle {
    public:
        explicit Handle(std::shared_ptr<Scheduled> entry)
            : m_entry(std::move(entry)) {}
        void cancel() override { m_entry->cancelled = true; }

    private:
        std::shared_ptr<Scheduled> m_entry;
    };

    QList<std::shared_ptr<Scheduled>> m_scheduled;
};
