/*
 * Checks how the store works out which commands its engine lacks. The store sends
 * "which-commands", and the wording of the error that comes back lists what the engine knows;
 * expected commands not named there become store->missing(). The replies are scripted on a fake
 * engine, except in the last test, where no engine can start.
 */
#include "StoreTestKit.h"

#include <QDir>

using namespace StoreTestKit;

class CommandProbe : public StoreTest {
protected:
    std::set<QString> missingAfterProbe(const FakeEngine::Reply& answer)
    {
        // Both replies are scripted before start(), since the store may ask for them as soon as it
        // runs.
        engine.on({"which-commands"}, answer);
        engine.on({"status"}, statusReply({StatusFixture::company("acme")}));
        start();
        return store->missing();
    }
};

TEST_F(CommandProbe, TheCommandsTheEngineDoesNotListAreMissing)
{
    // Known words outside the expected five, such as status and start, are ignored; changes and
    // get-live are struck off, leaving three.
    EXPECT_EQ(missingAfterProbe(FakeEngine::Reply::error("tavrel knows status, start, changes and get-live.")),
        (std::set<QString>{"publish-live", "try-change", "try-request"}));
}

TEST_F(CommandProbe, AllFiveListedLeaveNothingMissing)
{
    EXPECT_TRUE(missingAfterProbe(FakeEngine::Reply::error(
                    "tavrel knows  changes, publish-live, get-live, try-change and  try-request. "))
                    .empty());
}

TEST_F(CommandProbe, OneKnownWordAlone)
{
    EXPECT_EQ(missingAfterProbe(FakeEngine::Reply::error("tavrel knows changes.")),
        (std::set<QString>{"publish-live", "get-live", "try-change", "try-request"}));
}

TEST_F(CommandProbe, AnswersThatAreNoUnknownCommandErrorChangeNothing)
{
    for (const FakeEngine::Reply& answer : {FakeEngine::Reply::json(QJsonObject{{"commands", QJsonArray{"status"}}}),
             FakeEngine::Reply::error("Something else went wrong."), FakeEngine::Reply::bytes("not json"),
             FakeEngine::Reply::nothing(), FakeEngine::Reply::json(QJsonArray{"error"})}) {
        EXPECT_TRUE(missingAfterProbe(answer).empty());
        // Drops this store so the next answer is met by a fresh one.
        store.reset();
    }
}

TEST_F(CommandProbe, AnEngineThatCannotStartChangesNothing)
{
    qputenv("QUORVANE_NODE", QDir::tempPath().toLocal8Bit() + "/no-such-node");
    store = makeStore();
    // Waiting for the message makes sure the failed start has been noticed before missing() is
    // read.
    ASSERT_TRUE(waitFor([&] { return store->message().has_value(); }));
    EXPECT_TRUE(store->message()->startsWith("Quorvane cannot start its engine: "));
    EXPECT_TRUE(store->missing().empty());
}
