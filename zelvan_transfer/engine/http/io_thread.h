#pragma once

#include <QAbstractEventDispatcher>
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

private:
    explicit IoThread(const QString &name);
    ~IoThread();
    static IoThread &started(std::once_flag &once, std::atomic<IoThread *> &slot, const char *name);
    static void stop();
    QThread m_thread;
    QObject *m_context;
};

// The event loop of the calling thread. Work handed to another thread takes it along and posts its
// result back there, so an object gets its answers on its own thread even when it does not live on the
// application's main thread.
inline QObject *currentLoop() {
    return QAbstractEventDispatcher::instance();
}

// Posts done to `loop`, where it runs only when `owner` still exists. Safe to call from the I/O thread:
// `owner` is looked at on `loop` only.
inline void postToLoop(QObject *loop, QPointer<QObject> owner, std::function<void()> done) {
    QMetaObject::invokeMethod(
        loop,
        [owner = std::move(owner), done = std::move(done)] {
            if (owner)
                done();
        },
        Qt::QueuedConnection);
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
