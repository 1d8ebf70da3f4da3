#include "zelvan_transfer/engine/http/io_thread.h"

#include <atomic>
#include <mutex>

namespace transfer {

namespace {
IoThread *g_files = nullptr;
IoThread *g_hashing = nullptr;
} // namespace

IoThread &IoThread::instance() {
    return started(g_files, "zelvan-io");
}

IoThread &IoThread::hashing() {
    return started(g_hashing, "zelvan-hash");
}

IoThread &IoThread::started(IoThread *&slot, const char *name) {
    if (!slot) {
        if (!g_files && !g_hashing)
            qAddPostRoutine(&IoThread::stop);
        slot = new IoThread(QString::fromLatin1(name));
    }
    return *slot;
}

void IoThread::stop() {
    delete std::exchange(g_hashing, nullptr);
    delete std::exchange(g_files, nullptr);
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

} // namespace transfer
