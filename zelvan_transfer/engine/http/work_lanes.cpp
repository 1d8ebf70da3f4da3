#include "zelvan_transfer/engine/http/work_lanes.h"

#include "zelvan_transfer/core/exception_text.h"
#include "zelvan_transfer/engine/http/http_log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

namespace transfer {

namespace {
std::once_flag g_stopAtExit;
std::atomic<bool> g_stopping = false;

// Runs one task of a lane or of a loop, where an exception must end: it would cross a thread or the loop.
void runCaught(const std::function<void()> &task, const char *where) {
    try {
        task();
    } catch (...) {
        qCDebug(lcHttp) << "a task on" << where << "failed:" << currentExceptionText();
    }
}
} // namespace

// The threads of one lane and the tasks waiting for them. The threads take the tasks in the order they
// were posted; with one thread, they also run in that order.
struct WorkLane::Workers {
    const char *name;
    int threadCount;
    std::mutex mutex; // guards everything below: tasks are posted from any thread
    std::condition_variable ready;
    std::deque<std::function<void()>> tasks;
    std::vector<QThread *> threads;
    bool stopped = false;

    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(mutex);
                ready.wait(lock, [this] { return !tasks.empty() || stopped; });
                if (tasks.empty())
                    return; // stopped, once every task posted before has run
                task = std::move(tasks.front());
                tasks.pop_front();
            }
            // Run and let go outside the lock, so a task may post again.
            runCaught(task, name);
        }
    }

    // With the lock held.
    void start() {
        std::call_once(g_stopAtExit, [] { qAddPostRoutine(&WorkLane::stopAll); });
        for (int index = 0; index < threadCount; ++index) {
            QThread *thread = QThread::create([this] { work(); });
            thread->setObjectName(QString::fromLatin1(name));
            thread->start();
            threads.push_back(thread);
        }
    }
};

// The lanes live as long as the process, so a late post finds its lane and is dropped rather than lost in
// freed memory; their threads go with the application object.
WorkLane &WorkLane::files() {
    static auto *const lane = new WorkLane("zelvan-io", 1);
    return *lane;
}

WorkLane &WorkLane::hashing() {
    static auto *const lane = new WorkLane("zelvan-hash", 1);
    return *lane;
}

WorkLane &WorkLane::parallel() {
    static auto *const lane =
        new WorkLane("zelvan-hash-files", std::clamp(QThread::idealThreadCount() / 2, 4, 8));
    return *lane;
}

bool WorkLane::stopping() {
    return g_stopping;
}

WorkLane::WorkLane(const char *name, int threads)
    : m_workers(new Workers{.name = name, .threadCount = threads}) {}

WorkLane::~WorkLane() = default;

int WorkLane::threadCount() const {
    return m_workers->threadCount;
}

void WorkLane::post(std::function<void()> task) {
    Workers &workers = *m_workers;
    {
        const std::lock_guard lock(workers.mutex);
        if (workers.stopped) {
            qCDebug(lcHttp) << "a task for" << workers.name
                            << "came after the application object went; dropped";
            return;
        }
        if (workers.threads.empty())
            workers.start();
        workers.tasks.push_back(std::move(task));
    }
    // Woken once the lock is free, so the thread need not wait for it again at once.
    workers.ready.notify_one();
}

void WorkLane::stopAll() {
    g_stopping = true;
    for (WorkLane *lane : {&parallel(), &hashing(), &files()}) {
        Workers &workers = *lane->m_workers;
        std::vector<QThread *> threads;
        {
            const std::lock_guard lock(workers.mutex);
            workers.stopped = true;
            threads = std::exchange(workers.threads, {});
        }
        workers.ready.notify_all();
        // Every task posted so far runs before the threads end, so no write is lost; a long hash gives up
        // at its next block once it sees stopping().
        for (QThread *thread : threads) {
            thread->wait();
            delete thread;
        }
    }
}

// `anchor` is set and cleared on the loop's own thread and read under the lock from any thread.
struct LoopRoute::State {
    std::mutex mutex;
    QObject *anchor = nullptr;
};

// Lives as a child of a thread's event dispatcher, so it goes together with that loop; it closes the route
// before its queued tasks are dropped with it.
class LoopRoute::Anchor : public QObject {
public:
    Anchor(QAbstractEventDispatcher *dispatcher, std::shared_ptr<State> state)
        : QObject(dispatcher)
        , m_state(std::move(state)) {}

    ~Anchor() override {
        const std::lock_guard lock(m_state->mutex);
        m_state->anchor = nullptr;
    }

private:
    std::shared_ptr<State> m_state;
};

LoopRoute LoopRoute::current() {
    thread_local std::shared_ptr<State> route;
    if (route) {
        const std::lock_guard lock(route->mutex);
        if (route->anchor)
            return LoopRoute(route);
    }
    route = std::make_shared<State>();
    // A thread without an event loop gets a route that drops everything, as nothing would run it.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        auto *anchor = new Anchor(dispatcher, route);
        const std::lock_guard lock(route->mutex);
        route->anchor = anchor;
    }
    return LoopRoute(route);
}

void LoopRoute::post(std::function<void()> task) const {
    const std::lock_guard lock(m_state->mutex);
    if (m_state->anchor)
        QMetaObject::invokeMethod(
            m_state->anchor, [task = std::move(task)] { runCaught(task, "an event loop"); },
            Qt::QueuedConnection);
}

} // namespace transfer
