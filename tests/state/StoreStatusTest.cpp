/*
 * Checks how a Store reads the engine's status: how overlapping refreshes share reads, what good
 * and failed reads do to the selection, message and settings, and when a poll is due. Each test
 * scripts its replies before start(). That call already makes the first read, so in a scripted
 * list the test's own refreshes begin with the second reply. Overlap is made by holding a reply at
 * a named gate, which keeps a read running until engine.release() names it. The answers come from
 * child processes, so progress is followed through call counts and finished flags.
 */
#include "EngineRuns.h"
#include "StoreTestKit.h"

#include <QDateTime>

using namespace StoreTestKit;

namespace {

const QStringList statusWords{"status"};

// The key is left unset when no value is passed, which is not the same as false: the quick look
// test needs an answer that lacks it.
QJsonObject statusOf(const QStringList& ids, std::optional<bool> quickLook = std::nullopt)
{
    std::vector<QJsonObject> companies;
    for (const QString& id : ids)
        companies.push_back(StatusFixture::company(id));
    QJsonObject status = StatusFixture::status(companies);
    if (quickLook)
        status["quickLookAllowed"] = *quickLook;
    return status;
}

// The wait comes before the line, so the process is already logged as a call while its answer is
// held back. A test can therefore see the call with waitForCalls() and act in the middle of the
// read.
FakeEngine::Reply held(const QString& gate, const QJsonObject& answer)
{
    return FakeEngine::Reply().waitFor(gate).line(answer);
}

} // namespace

class StatusReading : public StoreTest {};

TEST_F(StatusReading, TwoExplicitRefreshesDuringAReadGiveOneFurtherRead)
{
    // The first reply goes to start(), the second to the first refresh, the third to the shared
    // follow-up. The company lists differ so that the store's content shows which read it took in
    // last.
    engine.onCalls(statusWords, {FakeEngine::Reply::json(statusOf({"acme"})), held("second", statusOf({"acme", "bolt"})),
                                    held("third", statusOf({"bolt"}))});
    start();

    const auto first = track(store->refresh());
    // From here the second process is known to stand at its gate, so the requests below fall
    // inside a running read.
    ASSERT_TRUE(engine.waitForCalls(statusWords, 2));
    const auto second = track(store->refresh());
    const auto third = track(store->refresh());
    // A poll while a read runs and one waits is dropped at once.
    const auto poll = track(store->refresh(true));
    // True before the event loop has turned again, so the poll returned without suspending.
    EXPECT_TRUE(*poll);

    engine.release("second");
    // The first caller ends with its own read and does not wait for the follow-up.
    ASSERT_TRUE(waitFor([&] { return *first; }));
    EXPECT_EQ(store->companies().size(), 2u);
    ASSERT_TRUE(engine.waitForCalls(statusWords, 3));
    // The third process is still held. Both later callers must be waiting for it, since the read
    // that was running when they asked does not count for them.
    EXPECT_FALSE(*second);
    EXPECT_FALSE(*third);

    engine.release("third");
    ASSERT_TRUE(waitFor([&] { return *second && *third; }));
    // One read from start(), one for the first refresh and one shared by the two later requests.
    EXPECT_EQ(calls(statusWords), 3);
    ASSERT_EQ(store->companies().size(), 1u);
    EXPECT_EQ(store->companies().front().id, "bolt");
    EXPECT_TRUE(store->statusRefresh.idle());
}

TEST_F(StatusReading, APollDuringAReadReadsNothingAndAPollWhileIdleReads)
{
    engine.onCalls(statusWords, {FakeEngine::Reply::json(statusOf({"acme"})), held("slow", statusOf({"acme"})),
                                    FakeEngine::Reply::json(statusOf({"acme"}))});
    start();

    const auto running = track(store->refresh());
    ASSERT_TRUE(engine.waitForCalls(statusWords, 2));
    const auto poll = track(store->refresh(true));
    EXPECT_TRUE(*poll);
    engine.release("slow");
    ASSERT_TRUE(waitFor([&] { return *running; }));
    // Gives a wrongly queued read time to start and log itself; checked at once, the count would
    // be 2 either way.
    QTest::qWait(100);
    EXPECT_EQ(calls(statusWords), 2);

    awaitTask(store->refresh(true));
    EXPECT_EQ(calls(statusWords), 3);
}

TEST_F(StatusReading, AnExplicitRequestAfterTheFollowUpStartedQueuesANewRead)
{
    // In order: start(), the read held at "a", the follow-up held at "b", and an ungated read for
    // the late request.
    engine.onCalls(statusWords, {FakeEngine::Reply::json(statusOf({"acme"})), held("a", statusOf({"acme"})),
                                    held("b", statusOf({"acme"})), FakeEngine::Reply::json(statusOf({"acme"}))});
    start();

    const auto first = track(store->refresh());
    ASSERT_TRUE(engine.waitForCalls(statusWords, 2));
    const auto followUp = track(store->refresh());
    engine.release("a");
    ASSERT_TRUE(engine.waitForCalls(statusWords, 3));
    // The follow-up runs now; this request must wait for a read that begins after it.
    const auto late = track(store->refresh());
    engine.release("b");
    ASSERT_TRUE(waitFor([&] { return *followUp; }));
    // Checked right after the follow-up ends: the late request still needs a fourth process to
    // start and answer.
    EXPECT_FALSE(*late);
    ASSERT_TRUE(waitFor([&] { return *late; }));
    EXPECT_EQ(calls(statusWords), 4);
}

TEST_F(StatusReading, SelectionIsKeptMovedOrCleared)
{
    // Bolt is chosen by hand below. It survives the second reply although the order changed, gives
    // way to cask, the first company of the third reply, and the empty fourth reply leaves no
    // selection.
    engine.onCalls(statusWords, {FakeEngine::Reply::json(statusOf({"acme", "bolt", "cask"})),
                                    FakeEngine::Reply::json(statusOf({"cask", "bolt"})),
                                    FakeEngine::Reply::json(statusOf({"cask", "dune"})),
                                    FakeEngine::Reply::json(statusOf({}))});
    start();
    EXPECT_EQ(store->selected(), "acme");

    store->selected = QString("bolt");
    store->showingAll = true;
    awaitTask(store->refresh());
    EXPECT_EQ(store->selected(), "bolt");
    EXPECT_TRUE(store->showingAll());

    awaitTask(store->refresh());
    EXPECT_EQ(store->selected(), "cask");

    awaitTask(store->refresh());
    EXPECT_EQ(store->selected(), std::nullopt);
    EXPECT_FALSE(store->showingAll());
}

TEST_F(StatusReading, TheGridIsLeftBelowTwoCompanies)
{
    engine.onCalls(statusWords,
        {FakeEngine::Reply::json(statusOf({"acme", "bolt"})), FakeEngine::Reply::json(statusOf({"acme"}))});
    start();
    store->showingAll = true;
    awaitTask(store->refresh());
    EXPECT_FALSE(store->showingAll());
    EXPECT_EQ(store->selected(), "acme");
}

TEST_F(StatusReading, AFailedReadKeepsTheOldStatusAndSaysWhy)
{
    QJsonObject bad = statusOf({"acme"});
    // The answer stays valid JSON but can no longer be decoded as a status, a second kind of
    // failure beside the engine's own error.
    bad.remove("oldCopies");
    engine.onCalls(statusWords, {FakeEngine::Reply::json(statusOf({"acme", "bolt"})),
                                    FakeEngine::Reply::error("The engine is busy."), FakeEngine::Reply::json(bad)});
    start();
    store->selected = QString("bolt");
    // Set by hand to show that failed reads leave it alone; a successful read empties it, as the
    // next test shows.
    store->pendingLoginStarts = std::set<QString>{"acme"};

    awaitTask(store->refresh());
    EXPECT_EQ(store->message(), "The engine is busy.");
    EXPECT_EQ(store->companies().size(), 2u);
    EXPECT_EQ(store->selected(), "bolt");
    EXPECT_EQ(store->pendingLoginStarts, (std::set<QString>{"acme"}));

    // Cleared so that the next message can only come from the undecodable third reply.
    store->message = std::nullopt;
    awaitTask(store->refresh());
    EXPECT_EQ(store->message(), DecodeError::sentence);
    EXPECT_EQ(store->companies().size(), 2u);
    EXPECT_TRUE(store->pendingLoginStarts);
}

TEST_F(StatusReading, ASuccessfulReadHandsOnTheLoginStarts)
{
    engine.on(statusWords, FakeEngine::Reply::json(statusOf({"acme"})));
    start();
    // Set after start(), whose own successful read would already have cleared it.
    store->pendingLoginStarts = std::set<QString>{"acme"};
    awaitTask(store->refresh());
    EXPECT_FALSE(store->pendingLoginStarts);
}

TEST_F(StatusReading, TheQuickLookSettingComesFromTheStatus)
{
    engine.onCalls(statusWords, {FakeEngine::Reply::json(statusOf({"acme"})),
                                    FakeEngine::Reply::json(statusOf({"acme"}, true)),
                                    FakeEngine::Reply::json(statusOf({"acme"}))});
    start();
    EXPECT_EQ(store->quickLookAllowed(), std::nullopt);
    awaitTask(store->refresh());
    EXPECT_EQ(store->quickLookAllowed(), true);
    // An answer without the setting makes it unknown again.
    awaitTask(store->refresh());
    EXPECT_EQ(store->quickLookAllowed(), std::nullopt);
}

TEST_F(StatusReading, ReadsBeginAtMostEveryTenSecondsWhileTheApplicationIsNotActive)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Case {
        bool active;
        QDateTime lastAsked;
        bool due;
    };
    // An active application may read even with no time passed, and a null time means never asked.
    // For an inactive one 9999 ms is a millisecond short, while exactly 10 s is due.
    const Case cases[] = {
        {true, now, true},
        {false, QDateTime(), true},
        {false, now.addMSecs(-9999), false},
        {false, now.addSecs(-10), true},
        {false, now.addSecs(-60), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Store::pollDue(c.active, now, c.lastAsked), c.due) << c.active << " " << c.lastAsked.msecsTo(now);

    engine.on(statusWords, FakeEngine::Reply::json(statusOf({"acme"})));
    start();
    // The tests run with an inactive application, and the store's poll clock stands still.
    const QDateTime at = store->pollClock();
    // The read made by start() was asked at this same clock time, so no time has passed and the
    // tick must not read.
    store->pollTick();
    QTest::qWait(200);
    EXPECT_EQ(calls(statusWords), 1);

    // An explicit read in between resets the wait; the read itself sets lastAsked.
    store->lastAsked = at.addSecs(-11);
    store->pollTick();
    ASSERT_TRUE(engine.waitForCalls(statusWords, 2));
    ASSERT_TRUE(waitFor([&] { return store->statusRefresh.idle(); }));
    // Moved on from eleven seconds before the clock to at least the clock itself, so the wait
    // begins anew.
    EXPECT_GE(store->lastAsked, at);
}

// A large answer is decoded beside the event loop; a store that goes meanwhile is not touched
// when the decoded status comes back, and the read still ends.
TEST_F(StatusReading, AStoreGoneWhileItsAnswerDecodesIsLeftAlone)
{
    // So many companies make decoding last long enough to destroy the store between the end of the
    // process and the decoded result.
    QStringList many;
    for (int i = 0; i < 3000; ++i)
        many << QStringLiteral("company-%1").arg(i);
    engine.onCalls(statusWords, {FakeEngine::Reply::json(statusOf({"acme"})), FakeEngine::Reply::json(statusOf(many))});
    start();

    const auto read = track(store->refresh());
    // The engine has answered and ended; the answer is being decoded.
    ASSERT_TRUE(waitFor([&] { return calls(statusWords) == 2 && EngineRuns::running() == 0; }));
    EXPECT_FALSE(*read);
    // The flag behind read is shared with the tracking coroutine, so it can still report the end
    // once the store is gone.
    store.reset();
    ASSERT_TRUE(waitFor([&] { return *read; }));
}
