#include "StatusRefresh.h"

#include <coroutine>
#include <exception>
#include <vector>

// One read, running or waiting, that any number of requests await; a Task can be awaited once.
class StatusRefresh::Read {
public:
    void finish()
    {
        ended_ = true;
        const std::vector<std::coroutine_handle<>> waiters = std::move(waiters_);
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    auto ended()
    {
        struct Awaiter {
            Read* read;
            bool await_ready() const noexcept { return read->ended_; }
            void await_suspend(std::coroutine_handle<> waiter) { read->waiters_.push_back(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

private:
    bool ended_ = false;
    std::vector<std::coroutine_handle<>> waiters_;
};

struct StatusRefresh::State {
    // The newest read, running or waiting; none when idle.
    std::shared_ptr<Read> latest;
    // An explicit read waits behind the running one.
    bool queued = false;
};

StatusRefresh::StatusRefresh() : state_(std::make_shared<State>()) {}

bool StatusRefresh::idle() const
{
    return !state_->latest;
}

QCoro::Task<> StatusRefresh::run(bool poll, Work work)
{
    const std::shared_ptr<State> state = state_;
    std::shared_ptr<Read> previous;
    if (state->latest) {
        if (poll)
            co_return;
        if (state->queued) {
            const std::shared_ptr<Read> waiting = state->latest;
            co_await waiting->ended();
            co_return;
        }
        state->queued = true;
        previous = state->latest;
    }
    const auto mine = std::make_shared<Read>();
    // Named before the read starts, so a read that ends at once still leaves the state idle.
    state->latest = mine;
    perform(state, std::move(previous), std::move(work), mine);
    co_await mine->ended();
}

QCoro::Task<> StatusRefresh::perform(std::shared_ptr<State> state, std::shared_ptr<Read> previous, Work work,
    std::shared_ptr<Read> mine)
{
    if (previous) {
        co_await previous->ended();
        state->queued = false;
    }
    try {
        co_await work();
    } catch (const std::exception&) {
        // The work reports its own failures; a read that throws still ends.
    }
    if (!state->queued)
        state->latest.reset();
    mine->finish();
}
