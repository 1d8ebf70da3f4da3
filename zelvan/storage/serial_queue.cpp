#include "zelvan/storage/serial_queue.h"

#include <QCoreApplication>

namespace {

// Resuming through the event loop keeps every job on a later turn than the code that released it, and
// keeps a long chain of jobs from nesting resumptions on the stack.
void resumeLater(std::coroutine_handle<> waiter) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

} // namespace

ZelvanSerialQueue::ZelvanSerialQueue()
    : m_tail(std::make_shared<Gate>(true)) {}

ZelvanSerialQueue::~ZelvanSerialQueue() = default;

ZelvanSerialQueue::Turn ZelvanSerialQueue::takeTurn() {
    auto own = std::make_shared<Gate>(false);
    return Turn{std::exchange(m_tail, own), own};
}

void ZelvanSerialQueue::Gate::open() {
    m_open = true;
    for (const auto waiter : std::exchange(m_waiters, {}))
        resumeLater(waiter);
}

void ZelvanSerialQueue::Gate::Awaiter::await_suspend(std::coroutine_handle<> waiter) {
    if (gate.m_open)
        resumeLater(waiter);
    else
        gate.m_waiters.push_back(waiter);
}
