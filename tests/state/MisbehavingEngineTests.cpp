// The store with an engine that hangs, fails on every poll or is clicked at too fast: the launcher
// recovers, says a status failure once and opens an address once.
#include "EngineRuns.h"
#include "StoreTestKit.h"

using namespace StoreTestKit;
using namespace std::chrono_literals;

namespace {

const QStringList statusWords{"status"};

QJsonObject company(const QString& id, const QString& state)
{
    return StatusFixture::company(id, state);
}

class MisbehavingEngine : public StoreTest {
protected:
    void SetUp() override { EngineRuns::setPatience(1500ms); }
    void TearDown() override
    {
        StoreTest::TearDown();
        EngineRuns::setPatience(std::nullopt);
    }
};

} // namespace

TEST_F(MisbehavingEngine, AStatusReadThatHangsEndsWithASentenceAndTheNextReadRuns)
{
    engine.onCalls(statusWords,
        {FakeEngine::Reply().waitFor("never"), statusReply({company("acme", "running")})});
    store = makeStore();
    // The very first read hangs: the user is told instead of waiting for ever.
    ASSERT_TRUE(waitFor([&] { return store->message().has_value(); }));
    EXPECT_EQ(*store->message(), EngineRuns::lateSentence);
    EXPECT_FALSE(store->status().has_value());
    ASSERT_TRUE(waitFor([&] { return store->statusRefresh.idle(); }));

    // The next tick, 10 seconds on, reads again.
    const QDateTime later = store->lastAsked.addSecs(10);
    store->pollClock = [later] { return later; };
    store->pollTick();
    ASSERT_TRUE(waitFor([&] { return store->status().has_value(); }));
    EXPECT_EQ(store->status()->companies.front().id, "acme");
}

TEST_F(MisbehavingEngine, AStatusFailureShowsOnceUntilAReadSucceedsOrTheSentenceChanges)
{
    engine.onCalls(statusWords,
        {FakeEngine::Reply::error("The engine is broken."), FakeEngine::Reply::error("The engine is broken."),
            FakeEngine::Reply::error("Something else broke."), statusReply({company("acme", "running")}),
            FakeEngine::Reply::error("The engine is broken.")});
    start();
    ASSERT_EQ(store->message(), std::optional<QString>("The engine is broken."));
    std::vector<std::optional<QString>> shown;
    for (int read = 0; read < 4; ++read) {
        store->message = std::nullopt; // the user pressed "OK"
        awaitTask(store->refresh(false));
        shown.push_back(store->message());
    }
    EXPECT_EQ(shown[0], std::nullopt);
    EXPECT_EQ(shown[1], std::optional<QString>("Something else broke."));
    EXPECT_EQ(shown[2], std::nullopt); // the read succeeded
    EXPECT_EQ(shown[3], std::optional<QString>("The engine is broken."));
}

TEST_F(MisbehavingEngine, AStuckStartIsEndedByAHoldAndOtherCompaniesGoOn)
{
    engine.on(statusWords, statusReply({company("acme", "stopped"), company("bolt", "stopped")}));
    engine.on({"start", "acme"}, FakeEngine::Reply().waitFor("never"));
    engine.on({"start", "bolt"}, FakeEngine::Reply::json(company("bolt", "starting")));
    engine.on({"stop", "acme"}, FakeEngine::Reply::json(company("acme", "stopped")));
    start();
    const Company acme = store->companies().at(0);
    const Company bolt = store->companies().at(1);

    const auto acmeStarted = track(store->startPressed(acme));
    ASSERT_TRUE(engine.waitForCalls({"start", "acme"}));
    awaitTask(store->startPressed(bolt));
    EXPECT_TRUE(store->busy().count("bolt") == 0);
    EXPECT_FALSE(*acmeStarted);

    // A hold before the command counts as stuck waits for the start, as it always did.
    QTest::qWait(1800);
    awaitTask(store->cancelStart(acme));
    EXPECT_TRUE(waitFor([&] { return *acmeStarted; }));
    EXPECT_EQ(store->message(), std::optional<QString>(EngineRuns::endedSentence));
    EXPECT_EQ(calls({"stop", "acme"}), 1);
    EXPECT_TRUE(waitFor([&] { return store->busy().empty(); }));
}

TEST_F(MisbehavingEngine, QuickClicksOnARunningCompanyOpenItOnce)
{
    engine.on(statusWords, statusReply({company("acme", "running")}));
    engine.on({"open", "acme", "studio", "--hand-back"}, FakeEngine::Reply::json(QJsonObject{{"ok", true}}));
    start();
    const Company acme = store->companies().front();
    for (int click = 0; click < 20; ++click)
        store->openByClick(acme, "studio");
    ASSERT_TRUE(engine.waitForCalls({"open", "acme", "studio", "--hand-back"}));
    QTest::qWait(Store::doubleClickInterval() + 200);
    EXPECT_EQ(calls({"open", "acme", "studio", "--hand-back"}), 1);

    // A later click opens it again, and another target is its own.
    store->openByClick(acme, "studio");
    store->openByClick(acme, "folder");
    EXPECT_TRUE(engine.waitForCalls({"open", "acme", "studio", "--hand-back"}, 2));
    EXPECT_TRUE(engine.waitForCalls({"open", "acme", "folder", "--hand-back"}, 1));
}
