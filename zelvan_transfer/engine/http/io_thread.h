#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <functional>
#include <memory>

namespace transfer {

// The one thread that file writes and long hashes run on, so the event loop never waits for the disk.
// Started on first use; it finishes the tasks it was given and stops when the application object goes.
class IoThread {
public:
    // Call from the event loop's thread only.
    static IoThread &instance();

    // Runs task on the I/O thread; tasks run one after another in the order they were posted.
    void post(std::function<void()> task);

private:
    IoThread();
    ~IoThread();
    static void stop();
    QThread m_thread;
    QObject *m_context;
};

// Posts done back to the event loop, where it runs only when `owner` still exists. Safe to call from
// the I/O thread: `owner` is looked at on the event loop only.
inline void postToLoop(QPointer<QObject> owner, std::function<void()> done) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [owner = std::move(owner), done = std::move(done)] {
            if (owner)
                done();
        },
        Qt::QueuedConnection);
}

// Runs work on the I/O thread and hands its result to done on the event loop, unless owner is gone.
template <class Result>
void runOffLoop(QObject *owner, std::function<Result()> work, std::function<void(Result)> done) {
    IoThread::instance().post(
        [guard = QPointer<QObject>(owner), work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<Result>(work());
            postToLoop(guard, [done = std::move(done), result] { done(std::move(*result)); });
        });
}

} // namespace transfer
