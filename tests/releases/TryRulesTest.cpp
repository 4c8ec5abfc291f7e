/*
 * Checks how the try page turns the store's contents and the page's own picks into folder rows,
 * blocked reasons, the way and data of a try, and status sentences. The fixture's cases fill the
 * store, ask a TryRules built on it and compare the answers, often word for word. Many cases
 * change the store in steps, and a later step relies on what the earlier ones left there, so their
 * order matters. The plain tests cover text helpers that take their input directly and need no
 * store.
 */
#include "TryPageKit.h"

#include "SaidAgo.h"

using namespace TryPageKit;
using StoreTestKit::StoreTest;

namespace {

class TryRulesTest : public StoreTest {
protected:
    void SetUp() override
    {
        engine.on({"status"}, StoreTestKit::statusReply({StatusFixture::company("acme")}));
        start();
        // The stand-in knows only what a case scripts; the page's commands count as known.
        store->missing = std::set<QString>{};
    }

    // Builds new rules over the store at each call, so a case can change the store and simply ask
    // again. Without an argument the page has nothing picked.
    TryRules rules(TryPageState page = {}) const { return TryRules(*store, QStringLiteral("acme"), page); }

    // The folders held against Live, with a shared test room and the places read.
    void holdAgainstLive(const std::vector<FrameFolder>& list, bool withRoom = true)
    {
        // The answer's live part stays unset here, so cases that need a known release build their
        // own LiveFolders instead of calling this helper.
        LiveFolders answer;
        for (const FrameFolder& f : list)
            answer.folders.push_back(liveFolder(f));
        if (withRoom)
            answer.testRoom = SharedTestRoom{QStringLiteral("qv-compose-test"), QStringLiteral("https://shared.example.com")};
        store->liveFolders.put(QStringLiteral("acme"), answer);
        // An empty list says the places were read and there are none, which is a different state
        // from having no entry at all.
        store->places.put(QStringLiteral("acme"), std::vector<PlaceView>{});
    }

    // Reduces rows to their paths and keeps their order, so one comparison checks which folders
    // are listed, how many there are and how they are sorted.
    static std::vector<QString> dirs(const std::vector<FrameFolder>& list)
    {
        std::vector<QString> out;
        for (const FrameFolder& f : list)
            out.push_back(f.dir);
        return out;
    }
};

TEST_F(TryRulesTest, SixRowsAtMostWithThePickedFolderKeptInFront)
{
    std::vector<FrameFolder> list;
    // The dates run from 1 to 8 March, so a higher number means a newer folder. The number is
    // pasted behind a fixed zero, so the loop must stay below 10 to give valid dates.
    for (int i = 1; i <= 8; ++i)
        list.push_back(folder(QStringLiteral("/w/f%1").arg(i), QStringLiteral("2026-03-0%1T10:00:00Z").arg(i)));
    store->frameFolders = list;
    // Newest first: f8 … f1; the seventh newest is f2.
    TryPageState page;
    // f2 is too old for the five newest, f8 to f4, so it shows only because it is picked. It takes
    // the front row and they follow, which makes six and leaves out f3 and f1.
    page.picked = QStringLiteral("/w/f2");
    EXPECT_EQ(dirs(rules(page).folders()),
        (std::vector<QString>{"/w/f2", "/w/f8", "/w/f7", "/w/f6", "/w/f5", "/w/f4"}));
    EXPECT_EQ(rules(page).pickedFolder()->dir, "/w/f2");
    // Nothing picked: the five newest, the first of them treated as picked.
    EXPECT_EQ(dirs(rules().folders()), (std::vector<QString>{"/w/f8", "/w/f7", "/w/f6", "/w/f5", "/w/f4"}));
    EXPECT_EQ(rules().pickedDir(), QString("/w/f8"));
}

TEST_F(TryRulesTest, UndatedFoldersComeLastInTheirOwnOrder)
{
    // Dated and undated folders alternate here. The dated ones move up, newest first, while b
    // stays ahead of a as given, so the sort must not reorder equal entries or fall back on the
    // path.
    store->frameFolders = std::vector<FrameFolder>{folder("/w/b"), folder("/w/new", "2026-03-02T00:00:00Z"),
        folder("/w/a"), folder("/w/old", "2026-03-01T00:00:00Z")};
    EXPECT_EQ(dirs(rules().folders()), (std::vector<QString>{"/w/new", "/w/old", "/w/b", "/w/a"}));
    store->frameFolders = std::vector<FrameFolder>{folder("/w/b"), folder("/w/a")};
    EXPECT_EQ(dirs(rules().folders()), (std::vector<QString>{"/w/b", "/w/a"}));
}

TEST_F(TryRulesTest, AMainFolderIsNeverListedEvenWhenPicked)
{
    FrameFolder main = folder("/w/main");
    main.main = true;
    store->frameFolders = std::vector<FrameFolder>{main, folder("/w/other")};
    TryPageState page;
    page.picked = QStringLiteral("/w/main");
    EXPECT_EQ(dirs(rules(page).folders()), (std::vector<QString>{"/w/other"}));
    // The picked path is handed back as it stands even though no listed folder matches it. Code
    // that needs a real folder has to ask pickedFolder() and handle an empty result.
    EXPECT_EQ(rules(page).pickedDir(), QString("/w/main"));
    EXPECT_FALSE(rules(page).pickedFolder());
    // The same from the folders held against Live.
    holdAgainstLive({main, folder("/w/other")});
    EXPECT_EQ(dirs(rules(page).known()), (std::vector<QString>{"/w/other"}));
}

TEST_F(TryRulesTest, AChosenFolderIsListedAndPicked)
{
    store->frameFolders = std::vector<FrameFolder>{folder("/w/a")};
    TryPageState page;
    // The chosen folder is not among the store's folders, so the row can only come from the page
    // state. Being picked as well, it goes to the front although it has no date.
    page.chosen = folder("/elsewhere/x");
    page.picked = QStringLiteral("/elsewhere/x");
    EXPECT_EQ(dirs(rules(page).folders()), (std::vector<QString>{"/elsewhere/x", "/w/a"}));
    EXPECT_EQ(rules(page).pickedFolder()->dir, "/elsewhere/x");
}

TEST_F(TryRulesTest, FoldersHeldAgainstLiveCountCommitsOnlyAgainstAKnownRelease)
{
    FrameFolder f = folder("/w/a");
    LiveFolders answer;
    LiveFolder l = liveFolder(f);
    // The three lists are the new, changed and missing files, in that order. One, none and two
    // names give "1 new database file, 2 missing database files"; the empty middle list adds no
    // words.
    l.base = BaseDiff{{"a.db"}, {}, {"b.db", "c.db"}};
    l.commits = 3;
    answer.folders.push_back(l);
    // A version and no reason make the release known, which is what lets the 3 commits and the
    // file differences through to the row.
    answer.live = LiveFrame{"acme", std::nullopt, QStringLiteral("2.4.0"), QStringLiteral("c0ffee"), true, std::nullopt, std::nullopt};
    store->liveFolders.put(QStringLiteral("acme"), answer);
    {
        // The row is copied because the rules and their list are temporaries that are gone at the
        // end of this statement.
        const FrameFolder row = rules().folders().at(0);
        EXPECT_EQ(rules().counted(), QString("2.4.0"));
        EXPECT_EQ(row.against, QString("2.4.0"));
        EXPECT_EQ(row.commits, 3);
        EXPECT_EQ(FolderTexts::databaseChanges(row), QString("1 new database file, 2 missing database files"));
        EXPECT_FALSE(rules().liveLine());
    }
    // A release with a reason, or one without a version: nothing is counted.
    struct Case {
        std::optional<QString> version;
        std::optional<QString> reason;
        QString line;
    };
    // The first case has a version and a reason: the reason is shown as the line, and the version
    // no longer counts. The second has neither and gets the general sentence.
    for (const Case& c : {Case{"2.4.0", "Live is being updated.", "Live is being updated."},
             Case{std::nullopt, std::nullopt, "Live's release could not be established."}}) {
        answer.live->version = c.version;
        answer.live->reason = c.reason;
        store->liveFolders.put(QStringLiteral("acme"), answer);
        // The stored folder still carries its 3 commits and its file lists. The row must drop
        // them, because numbers without a known release to compare with would mislead.
        const FrameFolder row = rules().folders().at(0);
        EXPECT_FALSE(rules().counted());
        EXPECT_FALSE(row.commits);
        EXPECT_FALSE(row.against);
        EXPECT_FALSE(FolderTexts::databaseChanges(row));
        EXPECT_EQ(rules().liveLine(), c.line);
    }
    // With no live part at all the line speaks of the engine, not of a release that could not be
    // established. The two situations are kept apart.
    answer.live.reset();
    store->liveFolders.put(QStringLiteral("acme"), answer);
    EXPECT_EQ(rules().liveLine(), QString("This engine does not hold the work folders against Live's release yet."));
    // The answer is still in the store, yet the recorded problem takes over the line.
    store->liveFoldersProblem.put(QStringLiteral("acme"), QStringLiteral("The work folders could not be held against Live: no."));
    EXPECT_EQ(rules().liveLine(), QString("The work folders could not be held against Live: no."));
}

TEST_F(TryRulesTest, TheTestRoomTakesOnlyAReviewedChangeWithNothingOpen)
{
    struct Case {
        const char* name;
        std::function<void(FrameFolder&)> change;
        std::optional<QString> blocked;
    };
    // Each case starts from a folder that is ready for the room and spoils one thing, so the
    // expected reason can come from that change alone. The first case changes nothing and expects
    // no reason.
    const std::vector<Case> cases{
        {"ready", [](FrameFolder&) {}, std::nullopt},
        {"no change branch", [](FrameFolder& f) { f.branch = QStringLiteral("main-fix"); },
            QString("Only a change branch goes to the test room.")},
        {"no branch", [](FrameFolder& f) { f.branch.reset(); }, QString("Only a change branch goes to the test room.")},
        {"no note", [](FrameFolder& f) { f.note.reset(); }, QString("Its branch has no note that says it is reviewed.")},
        {"in work", [](FrameFolder& f) { f.note->state = QStringLiteral("work"); },
            QString("Its chat has not finished the review yet (In work).")},
        {"one open file", [](FrameFolder& f) { f.changes = 1; },
            QString("It has 1 open file, which a try would not carry.")},
        {"two open files", [](FrameFolder& f) { f.changes = 2; },
            QString("It has 2 open files, which a try would not carry.")},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one case's change, such as a removed note, does not
        // carry over into the next.
        FrameFolder f = roomReady("/w/a", "chg/checkout");
        c.change(f);
        holdAgainstLive({f});
        EXPECT_EQ(rules().blocked("room"), c.blocked) << c.name;
    }
    // The last case's folder, with two open files, is still in the store. The answer names the
    // engine all the same, so a missing command is reported ahead of anything about the folder.
    store->missing.insert(QStringLiteral("try-request"));
    EXPECT_EQ(rules().blocked("room"), QString("This engine cannot request a try in the test room yet."));
}

TEST_F(TryRulesTest, AnOpenRequestKeepsTheRoomUsableAndChosen)
{
    FrameFolder f = roomReady("/w/a", "chg/checkout");
    // Four open files would block a new request. They do not matter while a request for this
    // branch is open.
    f.changes = 4;
    holdAgainstLive({f});
    store->tryRequests = std::vector<TryRequest>{request("chg/checkout")};
    EXPECT_FALSE(rules().blocked("room"));
    // This closes the quick look, so the room is the way left, although the page has not picked
    // one.
    store->missing.insert(QStringLiteral("try-change"));
    EXPECT_EQ(rules().wayNow(), QString("room"));
    // An ended request no longer counts.
    TryRequest ended = request("chg/checkout");
    // Only the ended part differs from the request above. The reason about the 4 open files comes
    // back, which shows that the open request was what held it off.
    ended.ended = TryRequest::Ended{"released", "2.5.0", "2026-03-02T00:00:00Z"};
    store->tryRequests = std::vector<TryRequest>{ended};
    EXPECT_EQ(rules().blocked("room"), QString("It has 4 open files, which a try would not carry."));
}

TEST_F(TryRulesTest, WhyAQuickLookCannotRun)
{
    store->frameFolders = std::vector<FrameFolder>{folder("/w/a")};
    // The reasons build up in this case: each step keeps the earlier state and adds a stronger
    // one, so the last expectation holds with all of it in place.
    TrialStatus trial;
    trial.allowed = true;
    store->trials.put(QStringLiteral("acme"), trial);
    EXPECT_FALSE(rules().blocked("quick"));

    trial.allowed = false;
    store->trials.put(QStringLiteral("acme"), trial);
    EXPECT_EQ(rules().blocked("quick"),
        QString("Quick look is switched off on this computer. Turn on For Quorvane developers in Settings."));
    // The setting on this computer wins over the trial status, which still says false.
    store->quickLookAllowed = std::optional<bool>(true);
    EXPECT_FALSE(rules().blocked("quick"));

    // An empty setting leaves the decision to the trial status again. That has no value now
    // either, and unknown blocks the quick look with a sentence of its own, different from
    // switched off.
    store->quickLookAllowed = std::optional<bool>();
    trial.allowed.reset();
    store->trials.put(QStringLiteral("acme"), trial);
    EXPECT_EQ(rules().blocked("quick"), QString("This engine did not report whether Quick look is on."));

    store->trialProblems.put(QStringLiteral("acme"), QStringLiteral("It broke."));
    EXPECT_EQ(rules().blocked("quick"), QString("Quick look could not be checked. It broke."));
    // The problem is still recorded, but a command the engine lacks comes first, as it does for
    // the room.
    store->missing.insert(QStringLiteral("try-change"));
    EXPECT_EQ(rules().blocked("quick"), QString("This engine cannot run a quick look yet."));
}

TEST_F(TryRulesTest, TheWayShown)
{
    // Both ways blocked: none.
    FrameFolder f = roomReady("/w/a", "topic/x");
    // The branch topic/x keeps the folder out of the room, and the missing command closes the
    // quick look.
    holdAgainstLive({f});
    store->missing.insert(QStringLiteral("try-change"));
    EXPECT_TRUE(rules().blocked("room"));
    EXPECT_FALSE(rules().wayNow());
    // A picked room way without a second way is ignored.
    store->places.remove(QStringLiteral("acme"));
    TryPageState page;
    page.way = QStringLiteral("room");
    EXPECT_FALSE(rules(page).secondWay());
    EXPECT_FALSE(rules(page).wayNow());
    // An active trial decides, whatever is blocked.
    TrialStatus trial;
    trial.active = true;
    trial.way = QStringLiteral("room");
    store->trials.put(QStringLiteral("acme"), trial);
    EXPECT_EQ(rules(page).wayNow(), QString("room"));
    // An active trial that does not name its way is taken for a quick look, even though the page
    // has picked the room.
    trial.way.reset();
    store->trials.put(QStringLiteral("acme"), trial);
    EXPECT_EQ(rules(page).wayNow(), QString("quick"));
}

TEST_F(TryRulesTest, TheDataAQuickLookUses)
{
    TrialStatus trial;
    store->trials.put(QStringLiteral("acme"), trial);
    // No report of a test copy and no pick leaves the data undecided, so callers must handle an
    // empty answer instead of assuming Live.
    EXPECT_FALSE(rules().dataNow());
    // A reported test copy becomes the default. The page's pick of live then overrides it.
    trial.testCopy = true;
    store->trials.put(QStringLiteral("acme"), trial);
    EXPECT_EQ(rules().dataNow(), QuickData::test);
    TryPageState page;
    page.quickData = QuickData::live;
    EXPECT_EQ(rules(page).dataNow(), QuickData::live);
    // Once a trial is active its own data counts, not the pick: the page still says live, and the
    // answer is test.
    trial.active = true;
    trial.data = QStringLiteral("test");
    store->trials.put(QStringLiteral("acme"), trial);
    EXPECT_EQ(rules(page).dataNow(), QuickData::test);
    // An active trial that names no data is on Live's data. The reported test copy is only a
    // default for a look that has not started.
    trial.data.reset();
    store->trials.put(QStringLiteral("acme"), trial);
    EXPECT_EQ(rules().dataNow(), QuickData::live);
}

TEST_F(TryRulesTest, LiveDataIsRefusedForAFolderWhoseDatabaseFilesDiffer)
{
    FrameFolder f = folder("/w/a");
    f.base = BaseDiff{{}, {"x.db"}, {}};
    store->frameFolders = std::vector<FrameFolder>{f};
    // Folders of this Mac carry no base: their database files cannot be compared.
    EXPECT_FALSE(rules().quickDataBlock(QuickData::live));
    LiveFolders answer;
    LiveFolder l = liveFolder(f);
    // The same difference now comes with a known release to compare with, and that is when it
    // starts to block.
    l.base = f.base;
    answer.folders.push_back(l);
    answer.live = LiveFrame{"acme", std::nullopt, QStringLiteral("2.4.0"), QStringLiteral("c0ffee"), true, std::nullopt, std::nullopt};
    store->liveFolders.put(QStringLiteral("acme"), answer);
    EXPECT_EQ(rules().quickDataBlock(QuickData::live), QString("This folder has 1 changed database file that differ from Live."));
    // Only Live's data is at stake, so the same folder may run on the test copy, and undecided
    // data gives no reason either.
    EXPECT_FALSE(rules().quickDataBlock(QuickData::test));
    EXPECT_FALSE(rules().quickDataBlock(std::nullopt));
}

TEST(FolderTexts, TitlesAndWhoLines)
{
    FrameFolder f = folder("/w/checkout-fix");
    EXPECT_EQ(FolderTexts::shownTitle(f), "checkout-fix");
    // A title that is set but empty is still a title. The fallback to the last part of the path
    // applies only when there is none.
    f.title = QString("");
    EXPECT_EQ(FolderTexts::shownTitle(f), "");
    struct Case {
        std::optional<QString> by;
        std::optional<QString> state;
        std::optional<QString> line;
    };
    // Name and state are joined by a dot when both are there. The state draft has no wording of
    // its own, so "Ana" stands alone without a dangling separator, and with neither part there is
    // no line at all.
    for (const Case& c : {Case{"Ana", "ready", "Ana · Reviewed, ready"}, Case{std::nullopt, "work", "In work"},
             Case{"Ana", "draft", "Ana"}, Case{std::nullopt, std::nullopt, std::nullopt}}) {
        f.note = ChangeNote{"t", c.by, c.state, std::nullopt};
        EXPECT_EQ(FolderTexts::whoLine(f), c.line);
    }
    f.note.reset();
    f.titleFrom = QStringLiteral("commit");
    EXPECT_EQ(FolderTexts::whoLine(f), QString("No note: named by its first commit"));
    // The folder is still named by its commit, but a note that could not be read must not be
    // passed off as a missing one, so the problem wins.
    f.noteProblem = QStringLiteral("The note could not be read.");
    EXPECT_EQ(FolderTexts::whoLine(f), QString("The note could not be read."));
}

TEST_F(TryRulesTest, WhatIsBeingTried)
{
    EXPECT_FALSE(rules().trialLine());
    TrialStatus trial;
    store->trials.put(QStringLiteral("acme"), trial);
    // A status entry is enough for a sentence; this case does not set active. Missing parts get
    // general words: "a work folder" for the name and Live for the data.
    EXPECT_EQ(rules().trialLine(), QString("Trying a work folder as unreleased code on Live’s data."));
    trial.folder = QStringLiteral("/w/checkout-fix");
    trial.data = QStringLiteral("test");
    // A start that is not a date drops the "since" part and keeps the rest of the sentence. The
    // name falls back to the last part of the folder's path.
    trial.since = QStringLiteral("not a date");
    store->trials.put(QStringLiteral("acme"), trial);
    EXPECT_EQ(rules().trialLine(), QString("Trying checkout-fix as unreleased code on the Test copy."));
    trial.name = QStringLiteral("Checkout");
    trial.since = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    store->trials.put(QStringLiteral("acme"), trial);
    // Only the beginning is compared, because the clock time behind "today" changes with each run.
    EXPECT_TRUE(rules().trialLine()->startsWith("Trying Checkout as unreleased code on the Test copy since today "));
}

TEST(RoomTexts, TheRequestsStepsByStage)
{
    using Row = std::tuple<QString, QString, QString>;
    // Turns the steps into tuples, so one comparison covers their order, ids, states and wording.
    auto rows = [](const TryRequest& r) {
        std::vector<Row> out;
        for (const StreamRun::Step& s : RoomTexts::requestSteps(r))
            out.emplace_back(s.id, s.state, s.line);
        return out;
    };
    TryRequest asked = request("chg/a", "asked");
    // Text that is not a date is shown as it stands. That also keeps the expected line independent
    // of the time zone the test runs in.
    asked.askedAt = QStringLiteral("not a date");
    EXPECT_EQ(rows(asked), (std::vector<Row>{{"asked", "done", "Asked not a date"},
                               {"merged", "running", "Waits for its merge into next"},
                               {"candidate", "waiting", "In the next candidate"},
                               {"room", "waiting", "In the test room, for your look"}}));
    TryRequest merged = asked;
    merged.stage = QStringLiteral("merged");
    // The room's version already names the candidate and its date already fills the room's line,
    // while that last step is still waiting. Wording and state are worked out separately.
    merged.testRoom = TryRequest::Room{"2.5.0-rc.1", "not a date either"};
    EXPECT_EQ(rows(merged), (std::vector<Row>{{"asked", "done", "Asked not a date"}, {"merged", "done", "Merged into next"},
                                {"candidate", "running", "In the candidate 2.5.0-rc.1"},
                                {"room", "waiting", "In the test room since not a date either"}}));
    TryRequest inRoom = merged;
    inRoom.stage = QStringLiteral("test-room");
    for (const Row& row : rows(inRoom))
        EXPECT_EQ(std::get<1>(row), "done") << std::get<0>(row).toStdString();
    TryRequest other = asked;
    // A stage without steps of its own is treated like asked: the merge, at index 1, is the step
    // that is running.
    other.stage = QStringLiteral("released");
    EXPECT_EQ(std::get<1>(rows(other).at(1)), "running");
}

TEST(SaidAgo, MinutesHoursThenTheDay)
{
    // A fixed zone and a fixed noon keep the day borders in place, whatever the computer's clock
    // and zone are.
    const QTimeZone zone = QTimeZone::utc();
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), zone);
    // Takes seconds back from noon, so a negative number gives a moment in the future.
    auto at = [&](qint64 seconds) { return std::optional<QString>(now.addSecs(-seconds).toString(Qt::ISODate)); };
    struct Case {
        qint64 secondsAgo;
        QString words;
    };
    // Under an hour counts minutes, with 1 as the least, also for 30 seconds and for a time 10
    // minutes ahead. Under three hours counts whole hours, so 179 minutes is 2 h. At 180 minutes
    // the clock time takes over, 12:00 less 3 hours being 09:00. Twenty hours back is 16:00 the
    // day before, hence yesterday.
    for (const Case& c : {Case{30, "1 min ago"}, Case{59 * 60, "59 min ago"}, Case{60 * 60, "1 h ago"},
             Case{179 * 60, "2 h ago"}, Case{180 * 60, "today 09:00"}, Case{-600, "1 min ago"},
             Case{20 * 3600, "yesterday"}, Case{3 * 24 * 3600, "7 Mar"}})
        EXPECT_EQ(Said::ago(at(c.secondsAgo), now, zone), c.words) << c.secondsAgo;
    // Two hours old and yesterday: the hours win.
    const QDateTime early(QDate(2026, 3, 10), QTime(1, 0), zone);
    EXPECT_EQ(Said::ago(early.addSecs(-2 * 3600).toString(Qt::ISODate), early, zone), QString("2 h ago"));
    EXPECT_FALSE(Said::ago(std::nullopt, now, zone));
    // A day without a time of day gives no words, rather than being counted from midnight.
    EXPECT_FALSE(Said::ago(QString("2026-03-10"), now, zone));
}

TEST_F(TryRulesTest, RecordingARequestReplacesThatBranchOnly)
{
    // Recording no request for a branch still leaves a list behind, an empty one, so readers can
    // tell it from a list that is not there.
    store->recordTryRequest(QStringLiteral("chg/a"), std::nullopt);
    ASSERT_TRUE(store->tryRequests());
    EXPECT_TRUE(store->tryRequests()->empty());
    store->tryRequests = std::vector<TryRequest>{request("chg/a"), request("chg/b")};
    // Taken after the list was set by hand, so the change seen below comes from the recording
    // itself.
    const QUuid before = store->tryRequestRevision;
    store->recordTryRequest(QStringLiteral("chg/a"), request("chg/a", "merged"));
    EXPECT_NE(store->tryRequestRevision, before);
    ASSERT_EQ(store->tryRequests()->size(), 2u);
    // The old entry for chg/a is taken out and the new one goes to the end, so chg/b moves up to
    // the front.
    EXPECT_EQ(store->tryRequests()->at(0).branch, "chg/b");
    EXPECT_EQ(store->tryRequests()->at(1).stage, "merged");
}

} // namespace
