#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace transfer {

// The lanes that disk work and SHA-256 run on, so no event loop waits for either; results go back to the
// loop that asked as queued calls (runOffLoop). A lane starts its threads on first use, finishes the tasks
// it was given and stops when the application object goes; what is posted after that is dropped. A task
// that throws is logged and ends there: no exception leaves a lane.
class WorkLane {
public:
    // Writes, reads and whole-file hashes, one after another in the order they were posted.
    static WorkLane &files();
    // Hashes of bytes that are being written at the same time: beside the writes, in the order posted.
    static WorkLane &hashing();
    // Whole-file hashes that depend on no other (the files of a send): a few at once, in any order, so a
    // folder of thousands of files never holds more of them open than the lane has threads.
    static WorkLane &parallel();

    void post(std::function<void()> task);
    int threadCount() const;

    // True once the application object is going: a long task whose result nobody will take may stop.
    static bool stopping();

private:
    struct Workers;
    WorkLane(const char *name, int threads);
    ~WorkLane();
    static void stopAll();

    const std::unique_ptr<Workers> m_workers;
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

// Runs work on `lane` and hands its result to done on the caller's event loop. work reports its failures
// in its result: one that throws is logged and its done never runs.
template <class Result>
void runOffLoop(WorkLane &lane, std::function<Result()> work, std::function<void(Result)> done) {
    lane.post([loop = currentLoop(), work = std::move(work), done = std::move(done)] {
        auto result = std::make_shared<Result>(work());
        loop.post([done, result] { done(std::move(*result)); });
    });
}

} // namespace transfer
