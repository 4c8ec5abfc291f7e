/*
 * Hands small coroutines to StatusRefresh in place of real status reads and checks how it merges
 * requests that overlap. A request made with false while a read runs asks for one shared
 * follow-up, while one made with true ends at once. The refresh has to become idle again however
 * its work ends.
 */
#include "StatusRefresh.h"
#include "StoreTestKit.h"

#include <qcoro/qcorotimer.h>

#include <chrono>

using namespace StoreTestKit;

namespace {

// Counts reads and how many ran at once.
struct Reads {
    int started = 0;
    int running = 0;
    int mostAtOnce = 0;
};

StatusRefresh::Work slowRead(std::shared_ptr<Reads> reads)
{
    return [reads]() -> QCoro::Task<> {
        // The pointer goes in as a parameter because a coroutine keeps its parameters in its own
        // frame, whereas captures would stay in the lambda object, which is gone before the sleep
        // ends.
        return [](std::shared_ptr<Reads> r) -> QCoro::Task<> {
            ++r->started;
            r->mostAtOnce = std::max(r->mostAtOnce, ++r->running);
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));
            --r->running;
        }(reads);
    };
}

} // namespace

TEST(StatusRefreshRule, RequestsMadeTogetherGiveOneReadAndOneFollowUpNeverOverlapping)
{
    StatusRefresh refresh;
    auto reads = std::make_shared<Reads>();
    std::vector<std::shared_ptr<bool>> ended;
    ended.push_back(track(refresh.run(false, slowRead(reads))));
    // These three arrive during the first read and share one follow-up, so four requests give two
    // reads.
    for (int i = 0; i < 3; ++i)
        ended.push_back(track(refresh.run(false, slowRead(reads))));
    const auto poll = track(refresh.run(true, slowRead(reads)));
    EXPECT_TRUE(*poll);

    ASSERT_TRUE(waitFor([&] { return std::all_of(ended.begin(), ended.end(), [](const auto& e) { return *e; }); }));
    EXPECT_EQ(reads->started, 2);
    EXPECT_EQ(reads->mostAtOnce, 1);
    EXPECT_TRUE(refresh.idle());

    // Idle again: a poll reads.
    awaitTask(refresh.run(true, slowRead(reads)));
    EXPECT_EQ(reads->started, 3);
}

TEST(StatusRefreshRule, WorkThatEndsAtOnceLeavesTheRefreshIdle)
{
    StatusRefresh refresh;
    int reads = 0;
    // This work finishes without suspending, so the refresh has to handle an end that comes before
    // the call that started the work has returned.
    const StatusRefresh::Work instant = [&reads]() -> QCoro::Task<> {
        ++reads;
        return []() -> QCoro::Task<> { co_return; }();
    };
    awaitTask(refresh.run(false, instant));
    EXPECT_TRUE(refresh.idle());
    awaitTask(refresh.run(true, instant));
    EXPECT_EQ(reads, 2);
}

TEST(StatusRefreshRule, AReadThatThrowsStillEnds)
{
    StatusRefresh refresh;
    const StatusRefresh::Work failing = []() -> QCoro::Task<> {
        return []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            throw std::runtime_error("broken");
        }();
    };
    awaitTask(refresh.run(false, failing));
    EXPECT_TRUE(refresh.idle());
}
