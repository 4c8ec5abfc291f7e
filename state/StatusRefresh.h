#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

// Lets at most one status read run and at most one wait behind it. A poll that finds a read
// running or waiting is dropped; an explicit request joins the waiting read or queues one, so
// it always returns after a read that began after it was made. Main thread only.
class StatusRefresh {
public:
    using Work = std::function<QCoro::Task<>()>;

    StatusRefresh();

    // Returns when the read it started or joined has ended, or at once for a dropped poll.
    // Never fails.
    QCoro::Task<> run(bool poll, Work work);

    // No read runs or waits.
    bool idle() const;

private:
    class Read;
    struct State;

    static QCoro::Task<> perform(std::shared_ptr<State> state, std::shared_ptr<Read> previous, Work work,
        std::shared_ptr<Read> mine);

    // Shared with the reads in flight, so a read may end after its refresh is gone.
    std::shared_ptr<State> state_;
};
