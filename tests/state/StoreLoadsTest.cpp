/*
 * Checks the store's loads one by one: versions to choose from, server surveys, server details,
 * current readings and apps. The loads treat failure differently: choices are removed, details and
 * readings stay without a word, a survey sets the store's message, and apps keep the old answer
 * with a problem beside it. Scripted replies are used up in order, so the order of loads in a test
 * has to match its list of replies.
 */
#include "StoreTestKit.h"

using namespace StoreTestKit;

namespace {

// The default name and label are the ones the choices load looks for; a case changes one of them
// to make the place or its row not match.
QJsonObject liveWithVersion(const QString& version, const QString& name = "Live", const QString& label = "Version")
{
    return QJsonObject{{"name", name}, {"state", "online"},
        {"rows", QJsonArray{QJsonObject{{"label", label}, {"value", version}, {"warn", false}}}},
        {"database", QJsonObject{{"kind", "postgres"}, {"where", "server"}}}};
}

QJsonObject choicesJson(const QString& version)
{
    return QJsonObject{{"live", "1.4.0"},
        {"choices", QJsonArray{QJsonObject{{"version", version}, {"note", ""}, {"current", false},
                        {"runs", "live-first"}, {"newBase", QJsonArray{}}}}}};
}

const QJsonObject detail{{"id", "s1"}, {"name", "One"}, {"host", "one.example"}, {"user", "root"}, {"key", "k"}};

} // namespace

class StoreLoads : public StoreTest {
protected:
    // Registers the reply but does not start the store, so a test can script further replies
    // first, or give "status" a new script.
    void SetUp() override { engine.on({"status"}, statusReply({StatusFixture::company("acme")})); }

    Company company(bool dataOnly = false) const
    {
        QJsonObject c = StatusFixture::company("acme");
        if (dataOnly)
            c["companyDataOnly"] = true;
        return Json::read<Company>(c);
    }

    // The words of the "versions" call that a load sends after these places.
    QStringList versionWords(const std::vector<QJsonObject>& places, bool dataOnly = false)
    {
        // An empty list removes the entry instead of storing an empty one, which puts the store in
        // the state before places were read.
        if (places.empty()) {
            store->places.remove(QString("acme"));
        } else {
            std::vector<PlaceView> list;
            for (const QJsonObject& p : places)
                list.push_back(Json::read<PlaceView>(p));
            store->places.put(QString("acme"), std::move(list));
        }
        // The count is taken first so that a load that sends nothing gives an empty list, not the
        // words of an earlier call.
        const std::size_t before = engine.calls().size();
        awaitTask(store->loadChoices(company(dataOnly)));
        const std::vector<FakeEngine::Call> all = engine.calls();
        return all.size() > before ? all.back().words : QStringList{};
    }
};

TEST_F(StoreLoads, ChoicesAskForTheFirstVersionOfLive)
{
    start();
    struct Case {
        const char* what;
        std::vector<QJsonObject> places;
        bool dataOnly;
        QStringList words;
    };
    const QStringList plain{"versions", "acme"};
    // The version is the first run of three dotted numbers: "build 2.4.1-rc1" gives 2.4.1, while
    // "2.4" is too short and adds no --live. The search stops at the first place named Live, so
    // when that one has an Address row, the 3.0.0 of the second is not used.
    const Case cases[] = {
        {"build text around the version", {liveWithVersion("build 2.4.1-rc1")}, false, {"versions", "acme", "--live", "2.4.1"}},
        {"first of two versions", {liveWithVersion("10.0.3, then 10.0.4")}, false, {"versions", "acme", "--live", "10.0.3"}},
        {"two numbers only", {liveWithVersion("2.4")}, false, plain},
        {"other digits", {liveWithVersion("١.٢.٣")}, false, plain},
        {"company data only", {liveWithVersion("2.4.1 (verified)")}, true, plain},
        {"no places read yet", {}, false, plain},
        {"first Live place has no version row", {liveWithVersion("x", "Live", "Address"), liveWithVersion("3.0.0")}, false, plain},
        {"label differs in case", {liveWithVersion("3.0.0", "Live", "version")}, false, plain},
        {"name differs in case", {liveWithVersion("3.0.0", "live")}, false, plain},
        {"Live after another place", {liveWithVersion("9.9.9", "Test"), liveWithVersion("3.0.0")}, false,
            {"versions", "acme", "--live", "3.0.0"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(versionWords(c.places, c.dataOnly), c.words) << c.what;
}

TEST_F(StoreLoads, ChoicesAreRemovedOnNullOrFailureAndKeptWhenCancelled)
{
    // Lacks "runs", so decoding fails although the JSON itself is well formed.
    const QJsonObject withoutRuns{{"choices", QJsonArray{QJsonObject{{"version", "2.0.0"}, {"note", ""},
                                         {"current", false}, {"newBase", QJsonArray{}}}}}};
    // Good answers alternate with null, an error and an undecodable one. Each good answer puts the
    // entry back, so the removal that follows can be seen; without it the later checks would pass
    // on an entry that was already gone.
    engine.onCalls({"versions", "acme"},
        {FakeEngine::Reply::json(choicesJson("1.5.0")), FakeEngine::Reply::json(QJsonValue()),
            FakeEngine::Reply::json(choicesJson("1.5.0")), FakeEngine::Reply::error("No versions."),
            FakeEngine::Reply::json(choicesJson("1.5.0")), FakeEngine::Reply::json(withoutRuns),
            FakeEngine::Reply().waitFor("cancelled").line(choicesJson("9.0.0"))});
    start();

    const auto load = [&] { awaitTask(store->loadChoices(company())); };
    load();
    ASSERT_TRUE(store->choices.contains("acme"));
    EXPECT_EQ(store->choices.entry("acme")->choices.front().version, "1.5.0");
    EXPECT_FALSE(store->choices.entry("acme")->choices.front().createdAt);
    load();
    EXPECT_FALSE(store->choices.contains("acme")) << "null answer";
    // The first of these two loads restores the choices and the second gets the error.
    load();
    load();
    EXPECT_FALSE(store->choices.contains("acme")) << "error answer";
    load();
    load();
    EXPECT_FALSE(store->choices.contains("acme")) << "a choice without runs fails the whole answer";
    EXPECT_FALSE(store->message());

    // Put in directly, without an engine call, so the cancelled load is the seventh "versions"
    // call, the number waited for below.
    store->choices.put(QString("acme"), Json::read<VersionChoices>(choicesJson("1.5.0")));
    CancelToken cancel;
    const auto cancelled = track(store->loadChoices(company(), cancel));
    ASSERT_TRUE(engine.waitForCalls({"versions", "acme"}, 7));
    // Cancelled before the reply is released, so 9.0.0 comes too late to replace 1.5.0, and the
    // load still has to end.
    cancel.cancel();
    engine.release("cancelled");
    ASSERT_TRUE(waitFor([&] { return *cancelled; }));
    EXPECT_EQ(store->choices.entry("acme")->choices.front().version, "1.5.0");
}

TEST_F(StoreLoads, AFailedSurveySaysWhyAndLeavesBusyAfterTheStatusRead)
{
    engine.on({"server-survey", "s1"}, FakeEngine::Reply::error("The server did not let the survey in."));
    // The second status reply is held back, which keeps open the moment between the failed survey
    // and the end of the status read that follows it.
    engine.onCalls({"status"}, {statusReply({StatusFixture::company("acme")}),
                                   FakeEngine::Reply().waitFor("status").line(StatusFixture::status({}))});
    start();
    // Gives the failed survey something to lose; the last check shows that the old detail is still
    // there.
    store->serverDetails.put(QString("s1"), Json::read<ServerDetailData>(detail));

    const auto survey = track(store->surveyServer("s1"));
    EXPECT_TRUE(store->busy.contains("server:s1"));
    ASSERT_TRUE(engine.waitForCalls({"status"}, 2));
    EXPECT_EQ(store->message(), "The server did not let the survey in.");
    EXPECT_TRUE(store->busy.contains("server:s1")) << "the tag stays until the status read ends";
    engine.release("status");
    ASSERT_TRUE(waitFor([&] { return *survey; }));
    EXPECT_FALSE(store->busy.contains("server:s1"));
    EXPECT_EQ(store->serverDetails.entry("s1")->host, "one.example");
}

TEST_F(StoreLoads, ASurveyReplacesTheWholeDetail)
{
    QJsonObject renamed = detail;
    renamed["host"] = "two.example";
    engine.on({"server-survey", "s1"}, FakeEngine::Reply::json(renamed));
    start();
    awaitTask(store->surveyServer("s1"));
    EXPECT_EQ(store->serverDetails.entry("s1")->host, "two.example");
    EXPECT_FALSE(store->serverDetails.entry("s1")->survey);
    EXPECT_TRUE(store->busy().empty());
    // One status read comes from start() and one from the survey, which reads the status after
    // success as well as after failure.
    EXPECT_EQ(calls({"status"}), 2);
    EXPECT_FALSE(store->message());
}

TEST_F(StoreLoads, ServerReadsKeepTheLastAnswerSilently)
{
    const QJsonObject now{{"upDays", 3}, {"load", 0.5}, {"cpus", 2}, {"memory", QJsonObject{{"used", 1}, {"total", 4}}},
        {"disk", QJsonObject{{"used", 2}, {"total", 8}}}, {"failed", 0}, {"failedUnits", QJsonArray{}},
        {"containers", QJsonObject{{"running", 1}, {"all", 1}, {"unhealthy", 0}}}};
    // A good answer is followed by null and then by an error; the name has to be "One" after all
    // three loads.
    engine.onCalls({"server-show", "s1"},
        {FakeEngine::Reply::json(detail), FakeEngine::Reply::json(QJsonValue()), FakeEngine::Reply::error("No.")});
    engine.onCalls({"server-now", "s1"}, {FakeEngine::Reply::json(now), FakeEngine::Reply::error("No.")});
    start();
    for (int i = 0; i < 3; ++i) {
        awaitTask(store->loadServer("s1"));
        EXPECT_EQ(store->serverDetails.entry("s1")->name, "One");
    }
    for (int i = 0; i < 2; ++i) {
        awaitTask(store->loadNow("s1"));
        // The share is used over total, 2 / 8 = 0.25, and the second round gets an error, so it
        // must come from the kept answer.
        EXPECT_DOUBLE_EQ(store->serverNow.entry("s1")->disk.share(), 0.25);
    }
    EXPECT_FALSE(store->message());
    EXPECT_TRUE(store->busy().empty());
    // The one status read is that of start(): unlike a survey, these loads do not cause another.
    EXPECT_EQ(calls({"status"}), 1);
}

TEST_F(StoreLoads, AppsKeepTheLastGoodAnswerBesideTheProblem)
{
    const QJsonObject apps{{"full", true}, {"stacks", QJsonArray{}}, {"history", QJsonArray{}}, {"keysError", ""}};
    QJsonObject broken = apps;
    // Without this key the answer cannot be decoded, so the second load fails although the engine
    // reported no error.
    broken.remove("keysError");
    engine.onCalls({"server-apps", "s1"},
        {FakeEngine::Reply::json(apps), FakeEngine::Reply::json(broken), FakeEngine::Reply().waitFor("apps").line(apps)});
    start();
    awaitTask(store->loadApps("s1"));
    EXPECT_TRUE(store->serverApps.contains("s1"));
    awaitTask(store->loadApps("s1"));
    EXPECT_TRUE(store->serverApps.contains("s1"));
    // A decoding failure is shown with one fixed sentence, kept under the server's id and not in
    // the store's message.
    EXPECT_EQ(*store->appsProblem.entry("s1"), DecodeError::sentence);
    EXPECT_FALSE(store->message());

    // The third reply is held so the busy tag can be seen during the read. Its success then clears
    // the problem left by the second.
    const auto read = track(store->loadApps("s1"));
    EXPECT_TRUE(store->busy.contains("apps:s1"));
    engine.release("apps");
    ASSERT_TRUE(waitFor([&] { return *read; }));
    EXPECT_FALSE(store->busy.contains("apps:s1"));
    EXPECT_FALSE(store->appsProblem.contains("s1"));
}
