/*
 * Checks how the store reads a company's device access, when it asks again what Live offers, and
 * how long a connect problem is kept. loadLocalAccess sends local-status and, if setup is needed
 * and discovery is possible, local-discover followed by a second local-status. The result lands in
 * localReadings and, as the word to show, in localAccess, while currentAccess gives the state
 * itself, which a draft can make different from the shown word. Waiting times go by the fixture's
 * hand-moved clock.
 */
#include "DeviceAccessKit.h"

using namespace StoreTestKit;
using namespace DeviceAccessKit;

namespace {

const QStringList statusWords{"status"};
const QStringList accessWords{"local-status", "acme"};
const QStringList discoverWords{"local-discover", "acme"};

// The device access commands the engine was given, in order.
QStringList accessCalls(const FakeEngine& engine)
{
    QStringList out;
    // The prefix leaves out the status reads and the probe but keeps reads and discoveries
    // together, so a test can compare how they follow each other.
    for (const FakeEngine::Call& call : engine.calls())
        if (call.words.value(0).startsWith("local-"))
            out << call.words.join(' ');
    return out;
}

} // namespace

class LocalAccess : public StoreTest {
protected:
    HandClock clock;

    Store& startWith(const std::vector<QJsonObject>& companies)
    {
        engine.on(statusWords, statusReply(companies));
        start();
        // Needs the store that start() leaves behind, so what runs during start-up does not go by
        // this clock.
        clock.use(*store);
        return *store;
    }
};

TEST_F(LocalAccess, AReadingKeepsTheStateAndTheShownWord)
{
    // State and draft differ on purpose: the shown word must become requested, from the draft,
    // while currentAccess must stay revoked.
    engine.on(accessWords, FakeEngine::Reply::json(QJsonObject{
        {"state", "revoked"}, {"draftState", "requested"}, {"draftProfile", "user-verification"}}));
    startWith({deviceCompany("acme")});
    EXPECT_FALSE(store->currentAccess("acme")) << "never read";

    awaitTask(store->loadLocalAccess(record(deviceCompany("acme"))));
    ASSERT_TRUE(store->localReadings.contains("acme"));
    EXPECT_EQ(store->localReadings.entry("acme")->draftProfile, QString("user-verification"));
    EXPECT_EQ(*store->localAccess.entry("acme"), "requested");
    EXPECT_EQ(store->currentAccess("acme"), QString("revoked"));
    EXPECT_EQ(accessCalls(engine), QStringList{"local-status acme"});
}

TEST_F(LocalAccess, AFailedReadKeepsTheLastReadingAndSaysNothing)
{
    struct Case {
        const char* name;
        FakeEngine::Reply reply;
    };
    const std::vector<Case> cases{
        {"engine error", FakeEngine::Reply::error("Live did not answer.")},
        {"null answer", FakeEngine::Reply::json(QJsonValue(QJsonValue::Null))},
        {"not JSON", FakeEngine::Reply::bytes("<html>busy</html>\n")},
        {"no state", FakeEngine::Reply::json(QJsonObject{{"draftState", "requested"}})},
        {"engine ends without answering", FakeEngine::Reply::nothing()},
    };
    // One store serves all cases. Each pass therefore begins with a good reading, so that a
    // failure is judged against local-ready and not against what the case before it left.
    startWith({deviceCompany("acme")});
    const Company acme = record(deviceCompany("acme"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.on(accessWords, FakeEngine::Reply::json(reading("local-ready")));
        awaitTask(store->loadLocalAccess(acme));
        ASSERT_EQ(store->currentAccess("acme"), QString("local-ready"));

        // Replaces the good reply for the same words, so the next read gets the faulty answer.
        engine.on(accessWords, c.reply);
        awaitTask(store->loadLocalAccess(acme));
        EXPECT_EQ(store->currentAccess("acme"), QString("local-ready"));
        EXPECT_EQ(*store->localAccess.entry("acme"), "local-ready");
        EXPECT_FALSE(store->message());
    }
}

// Traced in calls: the first load reads, discovers and reads again, which makes two reads and one
// discovery. At 180 seconds there is only a third read. At 181 the full round runs again, giving
// five reads and two discoveries. The wait holds although the offer came back disabled.
TEST_F(LocalAccess, ALiveNotSetUpYetIsAskedWhatItOffersAtMostOnceIn180Seconds)
{
    engine.on(accessWords, FakeEngine::Reply::json(QJsonObject{{"state", "setup-required"}, {"canDiscover", true}}));
    engine.on(discoverWords, offer(false, {}));
    startWith({deviceCompany("acme")});
    const Company acme = record(deviceCompany("acme"));

    awaitTask(store->loadLocalAccess(acme));
    EXPECT_EQ(accessCalls(engine), (QStringList{"local-status acme", "local-discover acme", "local-status acme"}));

    clock.advance(180);
    awaitTask(store->loadLocalAccess(acme));
    EXPECT_EQ(calls(discoverWords), 1) << "180 seconds are not more than 180";
    EXPECT_EQ(calls(accessWords), 3);

    clock.advance(1);
    awaitTask(store->loadLocalAccess(acme));
    EXPECT_EQ(calls(discoverWords), 2);
    EXPECT_EQ(calls(accessWords), 5);
}

TEST_F(LocalAccess, OnlyAShownSetupRequiredThatCanDiscoverIsRediscovered)
{
    struct Case {
        const char* name;
        QJsonObject reading;
        int discoveries;
    };
    // The shown word decides. A draft's setup-required replaces revoked and leads to a discovery,
    // but it does not replace ready. A canDiscover that is absent counts like false.
    const std::vector<Case> cases{
        {"can discover", {{"state", "setup-required"}, {"canDiscover", true}}, 1},
        {"cannot discover", {{"state", "setup-required"}, {"canDiscover", false}}, 0},
        {"discovery unknown", {{"state", "setup-required"}}, 0},
        {"a draft that needs setup speaks for the company",
            {{"state", "revoked"}, {"draftState", "setup-required"}, {"canDiscover", true}}, 1},
        {"access in force hides the draft",
            {{"state", "ready"}, {"draftState", "setup-required"}, {"canDiscover", true}}, 0},
        {"another word", {{"state", "request-required"}, {"canDiscover", true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine scoped;
        scoped.on(statusWords, statusReply({deviceCompany("acme")}));
        scoped.on(accessWords, FakeEngine::Reply::json(c.reading));
        scoped.on(discoverWords, offer(true, {"device-possession"}));
        // A new store for each case has no earlier discovery on record, so the 180-second wait of
        // one case cannot hide a discovery in the next.
        store = makeStore();
        ASSERT_TRUE(scoped.waitForCalls(statusWords));
        awaitTask(store->loadLocalAccess(record(deviceCompany("acme"))));
        EXPECT_EQ(scoped.callsOf(discoverWords).size(), size_t(c.discoveries));
        EXPECT_EQ(scoped.callsOf(accessWords).size(), size_t(1 + c.discoveries)) << "read again after a discovery";
        // Ends the store before the engine it talks to is destroyed with this pass.
        store.reset();
    }
}

// The wait counts from the attempt, not from a success: 60 seconds after the failed discovery,
// another load does not send a second one. With nothing new learned, the failure is also not
// followed by a second local-status.
TEST_F(LocalAccess, AFailedRediscoveryIsNotReadAgainAndStillWaits180Seconds)
{
    engine.on(accessWords, FakeEngine::Reply::json(QJsonObject{{"state", "setup-required"}, {"canDiscover", true}}));
    engine.on(discoverWords, FakeEngine::Reply::error("Live is updating."));
    startWith({deviceCompany("acme")});
    const Company acme = record(deviceCompany("acme"));

    awaitTask(store->loadLocalAccess(acme));
    EXPECT_EQ(accessCalls(engine), (QStringList{"local-status acme", "local-discover acme"}));
    clock.advance(60);
    awaitTask(store->loadLocalAccess(acme));
    EXPECT_EQ(calls(discoverWords), 1);
    EXPECT_FALSE(store->message());
}

// This company lacks the companyDataOnly flag that deviceCompany sets. Both calls then end without
// a command, and the connect leaves neither a phase nor a problem behind.
TEST_F(LocalAccess, CompaniesWithoutDeviceAccessAreNeitherReadNorConnected)
{
    startWith({StatusFixture::company("plain")});
    const Company plain = record(StatusFixture::company("plain"));
    awaitTask(store->loadLocalAccess(plain));
    awaitTask(store->connect(plain, true));
    EXPECT_TRUE(accessCalls(engine).isEmpty());
    EXPECT_FALSE(store->connecting.contains("plain"));
    EXPECT_FALSE(store->connectProblems.contains("plain"));
}

TEST_F(LocalAccess, LoadingAllReadsEachDeviceAccessCompanyInStatusOrder)
{
    engine.otherwise(FakeEngine::Reply::json(reading("ready")));
    QJsonObject workshop = deviceCompany("inshop");
    // Has the device access flag but runs in workshop mode, which is enough to leave it out of the
    // reads.
    workshop["mode"] = "workshop";
    // zeta stands before acme, so reads sorted by name would fail the check below.
    startWith({deviceCompany("zeta"), StatusFixture::company("plain"), workshop, deviceCompany("acme")});
    awaitTask(store->loadAllLocalAccess());
    EXPECT_EQ(accessCalls(engine), (QStringList{"local-status zeta", "local-status acme"}));
    EXPECT_EQ(store->currentAccess("zeta"), QString("ready"));
    EXPECT_EQ(store->currentAccess("acme"), QString("ready"));
}

TEST_F(LocalAccess, NoReadStartsWhileAConnectRuns)
{
    engine.on(accessWords, FakeEngine::Reply::json(reading("ready")));
    startWith({deviceCompany("acme")});
    // Planted by hand to stand for a connect in progress. The load has to end without a read, not
    // wait for the connect to finish.
    store->connecting.put("acme", ConnectPhase::key);
    awaitTask(store->loadLocalAccess(record(deviceCompany("acme"))));
    EXPECT_EQ(calls(accessWords), 0);
    EXPECT_FALSE(store->currentAccess("acme"));
}

TEST_F(LocalAccess, AConnectProblemLastsWhileItsShownWordDoes)
{
    struct Case {
        const char* name;
        std::optional<QString> problemShown;
        QJsonObject reading;
        bool kept;
    };
    // The problem stays only if the word it was recorded with equals the newly shown one exactly,
    // so failed and Failed differ. For a revoked state with a requested draft the shown word is
    // requested, which keeps a problem recorded under that word. A problem without a word matches
    // nothing and goes with the next reading.
    const std::vector<Case> cases{
        {"same word", QString("failed"), reading("failed"), true},
        {"same word through the draft", QString("requested"), {{"state", "revoked"}, {"draftState", "requested"}}, true},
        {"another word", QString("failed"), reading("request-required"), false},
        {"the word differs only in case", QString("failed"), reading("Failed"), false},
        {"recorded without a word", std::nullopt, reading("failed"), false},
    };
    startWith({deviceCompany("acme")});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ConnectProblem problem{"Live is updating.", c.problemShown, true};
        store->connectProblems.put("acme", problem);
        // Hands the reading straight to the store, so no engine reply is needed.
        store->take(Json::read<LocalAccessReading>(c.reading), "acme");
        EXPECT_EQ(store->connectProblems.contains("acme"), c.kept);
        if (c.kept) {
            // The problem must survive whole, not just have some entry under the company's id.
            EXPECT_TRUE(*store->connectProblems.entry("acme") == problem);
        }
    }
}
