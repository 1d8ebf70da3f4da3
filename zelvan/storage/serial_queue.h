#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// Runs asynchronous jobs strictly one after another, in the order they were handed in. A job starts on a
// later turn of the event loop once the job before it has finished, whether that one succeeded or failed;
// its failure reaches only its own caller. The queue holds no list: each job waits on the turn of the one
// before it, so destroying the queue leaves the jobs already handed in to finish in order.
class ZelvanSerialQueue {
public:
    ZelvanSerialQueue();
    ZelvanSerialQueue(const ZelvanSerialQueue &) = delete;
    ZelvanSerialQueue &operator=(const ZelvanSerialQueue &) = delete;
    ~ZelvanSerialQueue();

    // `job` is called without arguments when its turn comes (never inside `run`) and returns a
    // QCoro::Task<T>; the result completes with that task's value or fails with its error.
    template <typename Job>
    std::invoke_result_t<Job &> run(Job job) {
        return runInTurn(takeTurn(), std::move(job));
    }

private:
    // One job's turn: opened when the job has finished, which lets the next job start.
    class Gate {
    public:
        explicit Gate(bool open)
            : m_open(open) {}
        void open();

        struct Awaiter {
            Gate &gate;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiter);
            void await_resume() const noexcept {}
        };
        Awaiter opened() { return Awaiter{*this}; }

    private:
        bool m_open;
        std::vector<std::coroutine_handle<>> m_waiters;
    };

    struct Turn {
        std::shared_ptr<Gate> previous;
        std::shared_ptr<Gate> own;
    };

    // Opens the job's own gate however the job ends.
    struct GateOpener {
        std::shared_ptr<Gate> gate;
        ~GateOpener() { gate->open(); }
    };

    Turn takeTurn();

    // Static so that nothing of the queue object is touched once the job waits.
    template <typename Job>
    static std::invoke_result_t<Job &> runInTurn(Turn turn, Job job) {
        co_await turn.previous->opened();
        turn.previous.reset();
        const GateOpener opener{std::move(turn.own)};
        co_return co_await job();
    }

    std::shared_ptr<Gate> m_tail;
};
