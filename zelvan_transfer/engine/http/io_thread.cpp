#include "zelvan_transfer/engine/http/io_thread.h"

namespace transfer {

namespace {
IoThread *g_instance = nullptr;
}

IoThread &IoThread::instance() {
    if (!g_instance) {
        g_instance = new IoThread;
        qAddPostRoutine(&IoThread::stop);
    }
    return *g_instance;
}

void IoThread::stop() {
    delete std::exchange(g_instance, nullptr);
}

IoThread::IoThread()
    : m_context(new QObject) {
    m_thread.setObjectName(QStringLiteral("zelvan-io"));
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
