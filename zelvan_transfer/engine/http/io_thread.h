#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace transfer {

// The threads that file writes and long hashes run on, so the event loop never waits for the disk or
// for SHA-256. Each is started on first use; it finishes the tasks it was given and stops when the
// application object goes.
class IoThread {
public:
    // Writes, reads and whole-file hashes.
    static IoThread &instance();
    // Hashes of bytes that are being written at the same time, beside the writes.
    static IoThread &hashing();

    // Runs task on this thread; tasks run one after another in the order they were posted.
    void post(std::function<void()> task);

    // True once the application object is going: a long read whose result nobody will take may stop.
    static bool stopping();

private:
    explicit IoThread(const QString &name);
    ~IoThread();
    static IoThread &started(std::once_flag &once, std::atomic<IoThread *> &slot, const char *name);
    static void stop();
    QThread m_thread;
    QObject *m_context;
};

// The way back to one thread's event loop, for work running on another thread: what is posted runs on
// that loop, or is dropped once the loop has gone (its thread ended, or the application object went),
// so a late result never reaches a destroyed loop.
class LoopRoute {
public:
    // The event loop of the calling thread.
    static LoopRoute current();

    // Safe from any thread, at any time.
    void post(std::function<void()> task) const;

private:
    struct State;
    class Anchor;
    explicit LoopRoute(std::shared_ptr<State> state)
        : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// Work handed to another thread takes the caller's loop along and posts its result back there, so an
// object gets its answers on its own thread even when it does not live on the application's main thread.
inline LoopRoute currentLoop() {
    return LoopRoute::current();
}

// Posts done to `loop`, where it runs only when `owner` still exists. Safe to call from any thread:
// `owner` is looked at on `loop` only.
inline void postToLoop(const LoopRoute &loop, QPointer<QObject> owner, std::function<void()> done) {
    loop.post([owner = std::move(owner), done = std::move(done)] {
        if (owner)
            done();
    });
}

// Runs work on the I/O thread and hands its result to done on the caller's event loop, unless owner is gone.
template <class Result>
void runOffLoop(QObject *owner, std::function<Result()> work, std::function<void(Result)> done) {
    IoThread::instance().post([loop = currentLoop(), guard = QPointer<QObject>(owner), work = std::move(work),
                               done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(work());
        postToLoop(loop, guard, [done = std::move(done), result] { done(std::move(*result)); });
    });
}

} // namespace transfer
