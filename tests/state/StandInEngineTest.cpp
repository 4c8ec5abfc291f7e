#include "StoreTestKit.h"

#include "Engine.h"

#include <QFile>

// The store's tests start many engine calls side by side; the stand-in logs each call while the
// others read that log, so a line that is not whole yet must not break them.
TEST(StandInEngine, ATornLogLineNeitherStopsTheNextCallNorCountsAsACall)
{
    FakeEngine engine;
    engine.on({"status"}, FakeEngine::Reply::json(StatusFixture::status({StatusFixture::company("acme")})));
    QFile log(engine.folder() + "/calls.jsonl");
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("{\"words\":[\"sta\n");
    log.close();

    const ControlStatus status = awaitTask(Engine::call<ControlStatus>({"status"}));
    ASSERT_EQ(status.companies.size(), 1u);
    const std::vector<FakeEngine::Call> calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls.front().words, QStringList{"status"});
}
