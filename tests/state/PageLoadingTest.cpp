/*
 * Checks what the store keeps for each company when engine reads succeed, fail, overlap or come
 * late. Many tests hold a reply at a named gate, let something else change the store, then release
 * the gate and see which answer won. Scripted replies are used up in call order, so a test waits
 * until one read has reached the engine before it starts the next. Failures go into per-company
 * problem entries or a fallback state, and the tests that look at the store's message expect it to
 * stay empty.
 */
#include "StoreTestKit.h"

using namespace StoreTestKit;

namespace {

// The link and the live target are left out of the object when they are not given, which lets a
// test describe a place that lacks them. The default version 1.4.2 is also the one the versions
// command names after --live.
QJsonObject placeJson(const QString& name, std::optional<QString> link, std::optional<QString> target = std::nullopt,
    const QString& version = "1.4.2")
{
    QJsonObject p{{"name", name}, {"state", "online"}, {"ok", true},
        {"rows", QJsonArray{QJsonObject{{"label", "Version"}, {"value", version}, {"warn", false}},
                     QJsonObject{{"label", "Address"}, {"value", "acme.example"}, {"warn", false}}}},
        {"database", QJsonObject{{"kind", "postgres"}, {"where", "server"}}}};
    if (link)
        p["link"] = *link;
    if (target)
        p["liveTarget"] = *target;
    return p;
}

FakeEngine::Reply placesReply(const QJsonArray& places)
{
    return FakeEngine::Reply::json(QJsonObject{{"places", places}});
}

// Only the branch and the title vary, with the folder built from the branch, so the tests tell
// requests apart by title.
QJsonObject requestJson(const QString& branch, const QString& title)
{
    return QJsonObject{{"branch", branch}, {"commit", "c0ffee"}, {"folder", "/w/" + branch}, {"title", title},
        {"company", "acme"}, {"askedAt", "2026-03-01T10:00:00Z"}, {"stage", "asked"}};
}

// Goes through the same JSON reader as an engine answer, so a recorded request and one read from
// the engine have the same form.
TryRequest request(const QString& branch, const QString& title)
{
    return Json::read<TryRequest>(requestJson(branch, title));
}

const QStringList statusWords{"status"};
const QStringList placesWords{"places", "acme"};
const QStringList trialWords{"try-change", "acme", "--status"};
const QStringList changesWords{"changes", "acme"};
// The same command serves two reads: with a company it holds the folders against Live and may
// bring try requests, without one it lists the work folders.
const QStringList liveFoldersWords{"frame-folders", "acme"};
const QStringList foldersWords{"frame-folders"};
const QStringList versionsWords{"versions", "acme", "--live", "1.4.2"};

} // namespace

class PageLoading : public StoreTest {
protected:
    Company acme() const { return Json::read<Company>(StatusFixture::company("acme")); }

    // start() reads the status first, so this reply has to be scripted before any test body runs.
    void SetUp() override { engine.on(statusWords, statusReply({StatusFixture::company("acme")})); }
};

TEST_F(PageLoading, APageLoadRunsItsLoadsInOrderWithTheTrialBeside)
{
    // The gate keeps the trial read open while the other loads finish, which shows that they do
    // not wait for it.
    engine.on(trialWords, FakeEngine::Reply().waitFor("trial").line(QJsonObject{{"active", false}}));
    engine.on(placesWords, placesReply({placeJson("Live", "https://acme.example", "T")}));
    engine.on(versionsWords, FakeEngine::Reply::json(QJsonObject{{"choices", QJsonArray{}}}));
    engine.on(changesWords, FakeEngine::Reply::json(QJsonObject{{"relation", "same"}}));
    engine.on(foldersWords, FakeEngine::Reply::json(QJsonObject{{"folders", QJsonArray{}}}));
    start();

    // track() lets the load run on and gives a flag that turns true at its end; awaiting it here
    // would block on the gate.
    const auto page = track(store->loadPage(acme()));
    ASSERT_TRUE(engine.waitForCalls(changesWords));
    // Having the changes stored, not just asked for, proves that the last of the ordered loads has
    // finished, so what still holds the page is the trial.
    ASSERT_TRUE(waitFor([&] { return store->changes.contains("acme"); }));
    // The page load waits for the trial read that runs beside it.
    QTest::qWait(100);
    EXPECT_FALSE(*page);
    engine.release("trial");
    ASSERT_TRUE(waitFor([&] { return *page; }));

    // The trial read starts with the others; they run one after the other.
    QStringList order;
    // The trial read is left out of the list because it runs beside the others and has no fixed
    // place among them.
    for (const FakeEngine::Call& call : engine.calls())
        if (call.words == placesWords || call.words == versionsWords || call.words == changesWords)
            order << call.words.join(' ');
    EXPECT_EQ(order, (QStringList{placesWords.join(' '), versionsWords.join(' '), changesWords.join(' ')}));
    EXPECT_EQ(calls(trialWords), 1);
    EXPECT_EQ(calls(foldersWords), 0) << "developer mode is off";
    EXPECT_TRUE(store->trials.contains("acme"));
    EXPECT_TRUE(store->choices.contains("acme"));
    EXPECT_EQ(*store->changes.entry("acme"), ChangesState::value(ChangesAnswer{"same", {}, {}, {}, {}}));
    EXPECT_FALSE(store->message());

    // Switched on between two page loads, the next one reads the work folders after the changes.
    store->quickLookAllowed = true;
    awaitTask(store->loadPage(acme()));
    EXPECT_EQ(calls(foldersWords), 1);
    const std::vector<FakeEngine::Call> all = engine.calls();
    // Counts back from the newest call, so a smaller number means later: if the folders are the
    // last call and the changes the one before, the positions are 0 and 1. Searching from the end
    // also skips the changes read of the first page load.
    const auto position = [&](const QStringList& words) {
        return std::find_if(all.rbegin(), all.rend(), [&](const FakeEngine::Call& c) { return c.words == words; })
            - all.rbegin();
    };
    EXPECT_LT(position(foldersWords), position(changesWords)) << "the folders come after the changes";
}

TEST_F(PageLoading, ATryActivityKeepsThePageLoadFromReadingTheTrial)
{
    engine.on(trialWords, FakeEngine::Reply::json(QJsonObject{{"active", true}}));
    engine.on(placesWords, placesReply({}));
    engine.on(changesWords, FakeEngine::Reply::json(QJsonObject{{"relation", "same"}}));
    start();
    // Set before the page load, as if the user had already asked for a try, whose outcome a trial
    // read could contradict.
    store->tryActivities.put(QString("acme"), TryActivity::asking);

    awaitTask(store->loadPage(acme()));
    EXPECT_EQ(calls(trialWords), 0);
    // The activity holds back the page load alone; a direct loadTrial still asks the engine.
    awaitTask(store->loadTrial("acme"));
    EXPECT_EQ(calls(trialWords), 1);
}

TEST_F(PageLoading, TwoPlacesLoadsTogetherRunOneProcess)
{
    engine.on(placesWords, FakeEngine::Reply().waitFor("places").line(QJsonObject{{"places", QJsonArray{}}}));
    start();
    const auto first = track(store->loadPlaces("acme"));
    const auto second = track(store->loadPlaces("acme"));
    // The second caller finds a load under way and returns at once, before there is an answer. A
    // finished loadPlaces therefore does not promise that the places are there.
    EXPECT_TRUE(*second);
    EXPECT_FALSE(*first);
    engine.release("places");
    ASSERT_TRUE(waitFor([&] { return *first; }));
    EXPECT_EQ(calls(placesWords), 1);
    EXPECT_TRUE(store->loadingPlaces.empty());
}

TEST_F(PageLoading, AFailedPlacesReadKeepsTheKnownLivePlacesUnchecked)
{
    // The four reads give two places, an error, a null and a fresh answer. After the error just
    // Live is left, marked as unchecked; Test, which has a link but no live target, is dropped.
    engine.onCalls(placesWords,
        {placesReply({placeJson("Test", "https://test.example"), placeJson("Live", "https://acme.example", "T")}),
            FakeEngine::Reply::error("Live did not answer."), FakeEngine::Reply::json(QJsonValue()),
            placesReply({placeJson("Live", std::nullopt, "T")})});
    start();

    awaitTask(store->loadPlaces("acme"));
    EXPECT_EQ(store->places.entry("acme")->size(), 2u);
    EXPECT_FALSE(store->placesProblems.contains("acme"));

    awaitTask(store->loadPlaces("acme"));
    ASSERT_EQ(store->places.entry("acme")->size(), 1u);
    // This reference points into the store's own list, which the next load may replace, so the
    // later checks fetch the entry again.
    const PlaceView& unchecked = store->places.entry("acme")->front();
    EXPECT_EQ(unchecked.name, "Live");
    EXPECT_EQ(unchecked.state, "Could not check");
    EXPECT_TRUE(store->placesProblems.contains("acme"));

    // A null answer is a failure too; the unchecked place stays.
    awaitTask(store->loadPlaces("acme"));
    EXPECT_EQ(store->places.entry("acme")->size(), 1u);
    EXPECT_TRUE(store->placesProblems.contains("acme"));

    awaitTask(store->loadPlaces("acme"));
    EXPECT_FALSE(store->placesProblems.contains("acme"));
    // The fresh answer replaces the "Could not check" state and clears the problem, even though
    // this Live has no link.
    EXPECT_EQ(store->places.entry("acme")->front().state, "online");
    EXPECT_FALSE(store->message());
}

TEST_F(PageLoading, AFailedPlacesReadWithoutALinkedLivePlaceLeavesAnEmptyList)
{
    // This Live has neither a link nor a live target, so after the failure there is nothing worth
    // keeping as unchecked.
    engine.onCalls(placesWords, {placesReply({placeJson("Live", std::nullopt)}), FakeEngine::Reply::error("No.")});
    start();
    awaitTask(store->loadPlaces("acme"));
    awaitTask(store->loadPlaces("acme"));
    EXPECT_TRUE(store->places.entry("acme")->empty());

    // No reply is scripted for bolt and it was never read before. Its first failure has to leave
    // an entry that is present and empty, which differs from no entry, the state before any read.
    awaitTask(store->loadPlaces("bolt"));
    ASSERT_NE(store->places.entry("bolt"), nullptr);
    EXPECT_TRUE(store->places.entry("bolt")->empty());
    EXPECT_TRUE(store->placesProblems.contains("bolt"));
}

TEST_F(PageLoading, ANewPlacesAnswerCarriesTheLastVerifiedRelease)
{
    QJsonObject verified = placeJson("Live", "https://acme.example", "T");
    verified["verifiedRelease"] = QJsonObject{{"version", "1.4.2"}, {"ref", "r"}, {"checkedAt", "2026-03-01T10:00:00Z"}};
    engine.onCalls(placesWords, {placesReply({verified}), placesReply({placeJson("Live", "https://acme.example", "T")})});
    start();
    awaitTask(store->loadPlaces("acme"));
    // The second answer no longer names a verified release. The store moves the 1.4.2 it knew into
    // lastVerified and leaves verifiedRelease empty, so old proof is not shown as current.
    awaitTask(store->loadPlaces("acme"));
    const PlaceView& live = store->places.entry("acme")->front();
    EXPECT_FALSE(live.verifiedRelease);
    ASSERT_TRUE(live.lastVerified);
    EXPECT_EQ(live.lastVerified->version, "1.4.2");
}

TEST_F(PageLoading, ATrialReadOvertakenByANewerOneIsDropped)
{
    // The first and third replies wait at gates and the second comes at once, so the second read
    // overtakes the first.
    engine.onCalls(trialWords, {FakeEngine::Reply().waitFor("old").line(QJsonObject{{"active", true}, {"name", "old"}}),
                                   FakeEngine::Reply::json(QJsonObject{{"active", true}, {"name", "new"}}),
                                   FakeEngine::Reply().waitFor("failing").line(QJsonObject{{"error", "Too late."}})});
    start();

    const auto old = track(store->loadTrial("acme"));
    // The older read has to reach the engine first; otherwise the newer one could take the gated
    // reply and the order would turn round.
    ASSERT_TRUE(engine.waitForCalls(trialWords));
    awaitTask(store->loadTrial("acme"));
    EXPECT_EQ(store->trials.entry("acme")->name, "new");
    engine.release("old");
    ASSERT_TRUE(waitFor([&] { return *old; }));
    EXPECT_EQ(store->trials.entry("acme")->name, "new");

    // A failing read whose token another operation replaced is dropped too.
    const auto failing = track(store->loadTrial("acme"));
    ASSERT_TRUE(engine.waitForCalls(trialWords, 3));
    // Stands for an operation that withdraws the read's token while the read is under way. It is
    // done after the third call has been seen, so the load has already taken its token.
    store->trialReads.erase("acme");
    engine.release("failing");
    ASSERT_TRUE(waitFor([&] { return *failing; }));
    // The dropped failure leaves no trace: no problem is stored and the trial named "new" stays.
    EXPECT_FALSE(store->trialProblems.contains("acme"));
    EXPECT_EQ(store->trials.entry("acme")->name, "new");
}

TEST_F(PageLoading, TrialFailuresStayWithTheCompany)
{
    // The first error is an ordinary failure and is kept as the company's problem. The third lists
    // the commands the engine knows, without try-change, and is taken to mean that the engine
    // lacks the command.
    engine.onCalls(trialWords, {FakeEngine::Reply::error("The quick look is stuck."),
                                   FakeEngine::Reply::json(QJsonObject{{"active", false}}),
                                   FakeEngine::Reply::error("tavrel knows status and start.")});
    start();
    awaitTask(store->loadTrial("acme"));
    EXPECT_EQ(*store->trialProblems.entry("acme"), "The quick look is stuck.");
    EXPECT_FALSE(store->trials.contains("acme"));

    awaitTask(store->loadTrial("acme"));
    // A successful read clears the problem left by the failed one.
    EXPECT_FALSE(store->trialProblems.contains("acme"));

    awaitTask(store->loadTrial("acme"));
    EXPECT_TRUE(store->missing.contains("try-change"));
    EXPECT_FALSE(store->trialProblems.contains("acme"));
    // Finding the command missing does not discard the trial that the second read stored.
    EXPECT_TRUE(store->trials.contains("acme"));

    awaitTask(store->loadTrial("acme"));
    // The fourth load asked nothing, because the command is already noted as missing.
    EXPECT_EQ(calls(trialWords), 3);
    EXPECT_FALSE(store->message());
}

TEST_F(PageLoading, AnEngineWithoutChangesIsAskedOnce)
{
    // A relation of 3 has the wrong type, so the answer cannot be read, yet the engine does have
    // the command. The second reply says that it does not.
    engine.onCalls(changesWords, {FakeEngine::Reply::json(QJsonObject{{"relation", 3}}),
                                     FakeEngine::Reply::error("tavrel knows status.")});
    start();
    awaitTask(store->loadChanges("acme"));
    EXPECT_EQ(*store->changes.entry("acme"), ChangesState::unavailable());
    // An unreadable answer is no proof of a missing command, so the next load has to ask again;
    // only the reply after it stops the asking.
    EXPECT_FALSE(store->missing.contains("changes"));

    awaitTask(store->loadChanges("acme"));
    EXPECT_TRUE(store->missing.contains("changes"));
    awaitTask(store->loadChanges("acme"));
    // Two calls for three loads: the last one is answered from the note that the command is
    // missing.
    EXPECT_EQ(calls(changesWords), 2);
    EXPECT_EQ(*store->changes.entry("acme"), ChangesState::unavailable());
}

TEST_F(PageLoading, TheWorkFoldersChangeOnlyOnAnAnswer)
{
    const QJsonObject folder{{"dir", "/w/one"}, {"name", "one"}, {"main", false}, {"changes", 0}, {"ready", true},
        {"base", QJsonObject{{"added", QJsonArray{}}, {"changed", QJsonArray{}}, {"missing", QJsonArray{}}}}};
    // One folder, then a null, then an error. Neither of the last two may empty the list, since an
    // empty list would read as "no work folders".
    engine.onCalls(foldersWords, {FakeEngine::Reply::json(QJsonObject{{"folders", QJsonArray{folder}}}),
                                     FakeEngine::Reply::json(QJsonValue()), FakeEngine::Reply::error("No.")});
    start();
    awaitTask(store->loadFolders());
    ASSERT_EQ(store->frameFolders().size(), 1u);
    awaitTask(store->loadFolders());
    awaitTask(store->loadFolders());
    EXPECT_EQ(store->frameFolders().size(), 1u);
}

TEST_F(PageLoading, ALiveFoldersReadRacingARecordedRequestKeepsTheLocalRequests)
{
    const QJsonObject answer{{"folders", QJsonArray{}}, {"requests", QJsonArray{requestJson("chg/old", "From Live")}}};
    engine.onCalls(liveFoldersWords, {FakeEngine::Reply().waitFor("folders").line(answer), FakeEngine::Reply::json(answer)});
    start();

    const auto read = track(store->loadLiveFolders("acme"));
    // The request has to be recorded after the read has begun and before it is answered, which is
    // the race under test.
    ASSERT_TRUE(engine.waitForCalls(liveFoldersWords));
    store->recordTryRequest("chg/mine", request("chg/mine", "Mine"));
    engine.release("folders");
    ASSERT_TRUE(waitFor([&] { return *read; }));

    // The late answer is used in part: its folders are stored, but its list of requests is older
    // than the local one and is left out.
    EXPECT_TRUE(store->liveFolders.contains("acme"));
    ASSERT_TRUE(store->tryRequests());
    ASSERT_EQ(store->tryRequests()->size(), 1u);
    EXPECT_EQ(store->tryRequests()->front().title, "Mine");

    // With nothing in between, the answer's requests are taken.
    awaitTask(store->loadLiveFolders("acme"));
    EXPECT_EQ(store->tryRequests()->front().title, "From Live");
}

TEST_F(PageLoading, ALaterLiveFoldersReadOfAnotherCompanyTakesTheRequests)
{
    const QJsonObject acmeAnswer{{"folders", QJsonArray{}}, {"requests", QJsonArray{requestJson("chg/a", "Acme's")}}};
    const QJsonObject boltAnswer{{"folders", QJsonArray{}}, {"requests", QJsonArray{requestJson("chg/b", "Bolt's")}}};
    // The acme read starts first and ends last. The folders are kept per company, but the requests
    // are one list for all companies, so the two answers compete for it.
    engine.on(liveFoldersWords, FakeEngine::Reply().waitFor("acme").line(acmeAnswer));
    engine.on({"frame-folders", "bolt"}, FakeEngine::Reply::json(boltAnswer));
    start();

    const auto acmeRead = track(store->loadLiveFolders("acme"));
    ASSERT_TRUE(engine.waitForCalls(liveFoldersWords));
    awaitTask(store->loadLiveFolders("bolt"));
    engine.release("acme");
    ASSERT_TRUE(waitFor([&] { return *acmeRead; }));
    EXPECT_TRUE(store->liveFolders.contains("acme"));
    // The start of a read decides, not its end: bolt was asked later, so its list stands when
    // acme's answer arrives.
    EXPECT_EQ(store->tryRequests()->front().title, "Bolt's");
}

TEST_F(PageLoading, ALiveFoldersFailureKeepsTheEarlierFolders)
{
    const QJsonObject answer{{"folders", QJsonArray{}}, {"companyTest", true}};
    // The answers carry no "requests" key. That leaves the store's requests unset, which the check
    // further down tells apart from an empty list.
    engine.onCalls(liveFoldersWords,
        {FakeEngine::Reply::json(answer), FakeEngine::Reply::error("Live is away."), FakeEngine::Reply::json(answer)});
    start();
    awaitTask(store->loadLiveFolders("acme"));
    awaitTask(store->loadLiveFolders("acme"));
    EXPECT_EQ(store->liveFolders.entry("acme")->companyTest, true);
    // The engine's sentence is put behind a lead that says what could not be done, and the folders
    // from the first read stay beside it.
    EXPECT_EQ(*store->liveFoldersProblem.entry("acme"), "The work folders could not be held against Live: Live is away.");
    EXPECT_FALSE(store->tryRequests());
    awaitTask(store->loadLiveFolders("acme"));
    EXPECT_FALSE(store->liveFoldersProblem.contains("acme"));
}

TEST_F(PageLoading, TheWayBackShowsCheckingUntilTheDryRunEnds)
{
    const QJsonObject result{{"kind", "result"}, {"ok", true}, {"to", QJsonObject{{"version", "1.4.1"}}}};
    engine.on({"revert-live", "acme", "--dry-run"}, FakeEngine::Reply().waitFor("dry").line(result));
    start();
    const auto check = track(store->loadWayBack("acme"));
    // Checked with no wait in between: the checking state is set before the load first gives way,
    // so a view never shows an older result while the dry run is on.
    EXPECT_EQ(*store->wayBack.entry("acme"), WayBackState::checking());
    engine.release("dry");
    ASSERT_TRUE(waitFor([&] { return *check; }));
    // The version comes from "to" in the result; the parts that the result does not mention stay
    // empty or false.
    EXPECT_EQ(*store->wayBack.entry("acme"), WayBackState::available("1.4.1", std::nullopt, false, std::nullopt));

    // With a path that does not exist the dry run cannot start. The version found before must not
    // survive this, so the state goes to none.
    qputenv("QUORVANE_NODE", QByteArray("/nonexistent/node"));
    awaitTask(store->loadWayBack("acme"));
    EXPECT_EQ(*store->wayBack.entry("acme"), WayBackState::none());
    EXPECT_FALSE(store->message());
}

TEST_F(PageLoading, ARecordedRequestReplacesThoseOfItsBranch)
{
    start();
    // Recording nothing for a branch still turns the unset list into an empty one, so from here on
    // the requests count as known.
    store->recordTryRequest("chg/a", std::nullopt);
    ASSERT_TRUE(store->tryRequests());
    EXPECT_TRUE(store->tryRequests()->empty());

    const QUuid before = store->tryRequestRevision;
    store->recordTryRequest("chg/a", request("chg/a", "First"));
    store->recordTryRequest("chg/b", request("chg/b", "Other"));
    // The list goes from First to First, Other and then to Other, Second: the branch's old request
    // is taken out and the new one added at the end, so chg/a loses its earlier place.
    store->recordTryRequest("chg/a", request("chg/a", "Second"));
    // The revision has to change with a recording, so that a read begun earlier can notice it.
    EXPECT_NE(store->tryRequestRevision, before);
    ASSERT_EQ(store->tryRequests()->size(), 2u);
    EXPECT_EQ(store->tryRequests()->at(0).title, "Other");
    EXPECT_EQ(store->tryRequests()->at(1).title, "Second");
}

TEST_F(PageLoading, TheTryPageIsOfferedByDeveloperModeATrialOrAnActivity)
{
    start();
    // The cases run from none of the three reasons to each one alone. An inactive trial is not a
    // reason, although an entry for it exists.
    EXPECT_FALSE(store->canOpenTry("acme"));
    store->trials.put(QString("acme"), Json::read<TrialStatus>(QJsonObject{{"active", false}}));
    EXPECT_FALSE(store->canOpenTry("acme"));
    store->trials.put(QString("acme"), Json::read<TrialStatus>(QJsonObject{{"active", true}}));
    EXPECT_TRUE(store->canOpenTry("acme"));
    EXPECT_FALSE(store->canOpenTry("bolt"));
    store->tryActivities.put(QString("bolt"), TryActivity::returning);
    // An activity is enough without any trial entry, and it counts for its own company only: cask
    // is still refused until developer mode is on.
    EXPECT_TRUE(store->canOpenTry("bolt"));
    EXPECT_FALSE(store->canOpenTry("cask"));
    store->quickLookAllowed = true;
    EXPECT_TRUE(store->canOpenTry("cask"));

    StreamRun& run = store->tryRun("acme");
    // The same company gets the same run object each time, so whoever holds the reference goes on
    // seeing that run.
    EXPECT_EQ(&store->tryRun("acme"), &run);
    EXPECT_NE(&store->tryRun("bolt"), &run);
    // The reference is used after bolt's run was created, so adding a company must not move the
    // runs that exist.
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(run.done());
    EXPECT_EQ(word(TryActivity::returning), "Returning to the released version…");
}

TEST_F(PageLoading, ATrialReadThatTheEndOfARunningChangeOvertakesIsDropped)
{
    const QStringList tryStopWords{"try-change", "acme", "--stop"};
    engine.onCalls(trialWords, {FakeEngine::Reply().waitFor("old").line(QJsonObject{{"active", true}, {"name", "old"}}),
                                   FakeEngine::Reply().waitFor("failing").line(QJsonObject{{"error", "Too late."}})});
    engine.on(tryStopWords, FakeEngine::Reply::json(QJsonObject{{"active", false}}));
    start();

    // Each round holds one trial read open, first an answer that says active and then an error,
    // while going back to the released version finishes.
    for (const QString& gate : {QString("old"), QString("failing")}) {
        SCOPED_TRACE(gate.toStdString());
        const auto read = track(store->loadTrial("acme"));
        // Calls are counted over both rounds, so the second one waits for 2; waiting for 1 would
        // pass before its own read had begun.
        ASSERT_TRUE(engine.waitForCalls(trialWords, gate == "old" ? 1 : 2));
        awaitTask(store->backToReleased(acme()));
        ASSERT_TRUE(store->trials.contains("acme"));
        // Going back has stored an inactive trial. Taking the held answer afterwards would turn it
        // active again and offer a try that has ended.
        EXPECT_FALSE(store->trials.entry("acme")->isActive());
        engine.release(gate);
        ASSERT_TRUE(waitFor([&] { return *read; }));
        EXPECT_FALSE(store->trials.entry("acme")->isActive()) << "the older answer is dropped";
        EXPECT_FALSE(store->trialProblems.contains("acme")) << "so is an older failure";
    }
    // One stop per round, so in both of them the command really ran while the read was waiting.
    EXPECT_EQ(calls(tryStopWords), 2);
}
