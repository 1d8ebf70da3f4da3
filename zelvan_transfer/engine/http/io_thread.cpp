#include "zelvan_transfer/engine/http/io_thread.h"

#include "zelvan_transfer/engine/http/http_log.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThreadPool>
#include <atomic>
#include <exception>

namespace transfer {

namespace {
std::once_flag g_stopAtExit;
std::atomic<bool> g_stopping = false;

// Runs one task of a lane or of a loop, where an exception must end: it would cross a thread or the loop.
void runCaught(const std::function<void()> &task, const char *where) {
    try {
        task();
    } catch (const std::exception &error) {
        qCDebug(lcHttp) << "a task on" << where << "failed:" << error.what();
    } catch (...) {
        qCDebug(lcHttp) << "a task on" << where << "failed with an unknown error";
    }
}
} // namespace

// The lanes live as long as the process, so a late post finds its lane and is dropped rather than lost in
// freed memory; their threads go with the application object.
IoThread &IoThread::instance() {
    static auto *const lane = new IoThread("zelvan-io", 1);
    return *lane;
}

IoThread &IoThread::hashing() {
    static auto *const lane = new IoThread("zelvan-hash", 1);
    return *lane;
}

IoThread &IoThread::parallel() {
    static auto *const lane = new IoThread("zelvan-hash-files", 4);
    return *lane;
}

bool IoThread::stopping() {
    return g_stopping;
}

IoThread::IoThread(const char *name, int threads)
    : m_name(name)
    , m_threads(threads) {}

void IoThread::post(std::function<void()> task) {
    const std::lock_guard lock(m_mutex);
    if (m_stopped) {
        qCDebug(lcHttp) << "a task for" << m_name << "came after the application object went; dropped";
        return;
    }
    if (!m_pool) {
        std::call_once(g_stopAtExit, [] { qAddPostRoutine(&IoThread::stopAll); });
        m_pool = std::make_unique<QThreadPool>();
        m_pool->setObjectName(QString::fromLatin1(m_name));
        m_pool->setMaxThreadCount(m_threads);
        // Kept for good: a file handed to a lane of one thread stays on that thread.
        m_pool->setExpiryTimeout(-1);
    }
    // A pool of one thread runs its queue in the order it was filled.
    m_pool->start([task = std::move(task), name = m_name] { runCaught(task, name); });
}

void IoThread::stopAll() {
    g_stopping = true;
    for (IoThread *lane : {&parallel(), &hashing(), &instance()}) {
        std::unique_ptr<QThreadPool> pool;
        {
            const std::lock_guard lock(lane->m_mutex);
            lane->m_stopped = true;
            pool = std::move(lane->m_pool);
        }
        // Every task posted so far runs before the threads end, so no write is lost; a long hash gives up
        // at its next block once it sees stopping().
        pool.reset();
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
