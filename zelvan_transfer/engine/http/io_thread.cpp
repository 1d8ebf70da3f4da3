#include "zelvan_transfer/engine/http/io_thread.h"

#include <QAbstractEventDispatcher>

namespace transfer {

namespace {
// Receivers of the benchmark run on threads of their own, so the threads may first be asked for anywhere.
std::once_flag g_startFiles;
std::once_flag g_startHashing;
std::once_flag g_stopAtExit;
std::atomic<IoThread *> g_files = nullptr;
std::atomic<IoThread *> g_hashing = nullptr;
std::atomic<bool> g_stopping = false;
} // namespace

IoThread &IoThread::instance() {
    return started(g_startFiles, g_files, "zelvan-io");
}

IoThread &IoThread::hashing() {
    return started(g_startHashing, g_hashing, "zelvan-hash");
}

bool IoThread::stopping() {
    return g_stopping;
}

IoThread &IoThread::started(std::once_flag &once, std::atomic<IoThread *> &slot, const char *name) {
    std::call_once(once, [&] {
        std::call_once(g_stopAtExit, [] { qAddPostRoutine(&IoThread::stop); });
        slot = new IoThread(QString::fromLatin1(name));
    });
    return *slot;
}

void IoThread::stop() {
    g_stopping = true;
    delete g_hashing.exchange(nullptr);
    delete g_files.exchange(nullptr);
}

IoThread::IoThread(const QString &name)
    : m_context(new QObject) {
    m_thread.setObjectName(name);
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

IoThread::~IoThread() {
    // Every task posted so far runs before the thread ends, so no write is lost.
    QMetaObject::invokeMethod(
        m_context, [] {}, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_context;
}

void IoThread::post(std::function<void()> task) {
    QMetaObject::invokeMethod(m_context, std::move(task), Qt::QueuedConnection);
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
        QMetaObject::invokeMethod(m_state->anchor, std::move(task), Qt::QueuedConnection);
}

} // namespace transfer
