/*
 * Runs the try page's actions against a scripted engine and checks which commands go out and what
 * the store holds afterwards: the activity, the problem line and the list of requests. Replies are
 * matched by their exact words, so a case scripts a command before it runs the action that sends
 * it. TestRoomWork builds on the first fixture and adds a folder that is ready for the shared
 * room. Each action is handed the page state, which carries the picked folder and way.
 */
#include "FakeOwnerApproval.h"
#include "LocalHttpsServer.h"
#include "TryPageKit.h"

#include "FakeOpener.h"
#include "TryWork.h"

#include <QJsonArray>

using namespace TryPageKit;
using StoreTestKit::StoreTest;
using StoreTestKit::track;
using StoreTestKit::waitFor;

namespace {

const QString acme = QStringLiteral("acme");

// A request in the form the engine prints it, for scripted replies. Cases that place a request
// straight into the store use the kit's request() instead.
QJsonObject requestJson(const QString& branch, const QString& stage)
{
    return QJsonObject{{"branch", branch}, {"commit", "abc123"}, {"folder", "/w/a"}, {"title", "Checkout fix"},
        {"company", "acme"}, {"askedAt", "2026-03-01T09:30:00Z"}, {"stage", stage}};
}

class TryWorkTest : public StoreTest {
protected:
    void SetUp() override
    {
        engine.on({"status"}, StoreTestKit::statusReply({StatusFixture::company("acme")}));
        // A default answer for the status read that follows a run. A case that needs another
        // answer scripts the same words again.
        engine.on({"try-change", "acme", "--status"}, FakeEngine::Reply::json(QJsonObject{{"allowed", true}}));
        start();
        // The stand-in knows only what a case scripts; the page's commands count as known.
        store->missing = std::set<QString>{};
        // Keeps the opener that was in place, so that TearDown can put it back. The fake is a
        // member of this fixture and must not stay current once the fixture is gone.
        previousOpener = DesktopOpener::setCurrent(&opener);
        store->frameFolders = std::vector<FrameFolder>{folder("/w/a"), folder("/w/b")};
    }

    void TearDown() override
    {
        DesktopOpener::setCurrent(previousOpener);
        StoreTest::TearDown();
    }

    void trial(TrialStatus status) { store->trials.put(acme, std::move(status)); }

    TryPageState picked(const QString& dir) const
    {
        TryPageState page;
        page.picked = dir;
        return page;
    }

    bool idle() const { return !store->tryActivities.contains(acme); }

    std::optional<QString> problem() const
    {
        // No entry means no problem, so cases can compare the result directly with an expected
        // line or check that there is none.
        const TryProblem* p = store->tryProblems.entry(acme);
        return p ? std::optional<QString>(p->line) : std::nullopt;
    }

    FakeOpener opener;
    DesktopOpener* previousOpener = nullptr;
};

TEST_F(TryWorkTest, ADoublePressStartsOneRun)
{
    TrialStatus status;
    status.allowed = true;
    trial(status);
    // No data pair is expected although the page picks test, because the status says nothing about
    // a test copy.
    const QStringList words{"try-change", "acme", "--folder", "/w/a", "--way", "quick"};
    // Without a reported test copy the data must be chosen on the page.
    TryPageState page = picked("/w/a");
    page.quickData = QuickData::test;
    // The reply is held until "go", so the first run is still open when the second press comes.
    engine.on(words, FakeEngine::Reply().waitFor("go").line(QJsonObject{{"kind", "result"}, {"ok", true}}));
    auto first = track(TryWork::start(*store, acme, page));
    ASSERT_TRUE(engine.waitForCalls(words));
    ASSERT_TRUE(store->tryActivities.entry(acme));
    EXPECT_EQ(*store->tryActivities.entry(acme), TryActivity::starting);
    // A marker: if the second press got as far as touching the problem, this line would be changed
    // or gone.
    store->tryProblems.put(acme, TryProblem{std::nullopt, "old"});
    auto second = track(TryWork::start(*store, acme, page));
    // Already finished without any waiting, so the second press returned before it had to wait for
    // anything.
    EXPECT_TRUE(*second);
    EXPECT_EQ(problem(), QString("old"));
    engine.release("go");
    ASSERT_TRUE(waitFor([&] { return *first; }));
    EXPECT_EQ(calls(words), 1);
    EXPECT_TRUE(idle());
}

TEST_F(TryWorkTest, TheDataPairFollowsTheReportedTestCopy)
{
    struct Case {
        std::optional<bool> testCopy;
        std::optional<QuickData> picked;
        QStringList tail;
    };
    const QStringList words{"try-change", "acme", "--folder", "/w/a", "--way", "quick"};
    // No report about a test copy sends no data pair, even with live picked. A reported false
    // still sends the picked test, a reported true without a pick sends test, and a pick of live
    // is sent as live.
    for (const Case& c : {Case{std::nullopt, QuickData::live, {}}, Case{false, QuickData::test, {"--data", "test"}},
             Case{true, std::nullopt, {"--data", "test"}}, Case{true, QuickData::live, {"--data", "live"}}}) {
        TrialStatus status;
        status.allowed = true;
        status.testCopy = c.testCopy;
        trial(status);
        engine.on(words + c.tail, FakeEngine::Reply().line(QJsonObject{{"kind", "result"}, {"ok", false}, {"reason", "Nope."}}));
        TryPageState page = picked("/w/a");
        page.quickData = c.picked;
        // The second and third case send identical words, so the count goes on from one to the
        // other and only the difference says whether this case ran.
        const int before = calls(words + c.tail);
        awaitTask(TryWork::start(*store, acme, page));
        EXPECT_EQ(calls(words + c.tail), before + 1) << c.tail.join(' ').toStdString();
        EXPECT_EQ(problem(), QString("Nope."));
    }
}

TEST_F(TryWorkTest, AFailedRunShowsOnItsFolderOnly)
{
    TrialStatus status;
    status.allowed = true;
    status.testCopy = true;
    trial(status);
    // The run ends with an error code and no result line, so the wording is the program's own. The
    // case therefore compares it with the stored problem instead of a fixed text.
    engine.on({"try-change", "acme", "--folder", "/w/a", "--way", "quick", "--data", "test"}, FakeEngine::Reply().exit(1));
    awaitTask(TryWork::start(*store, acme, picked("/w/a")));
    // Asks the page's rules with a given folder picked, which is where a stored problem is matched
    // to the folder it belongs to.
    auto line = [&](const QString& dir) { return TryRules(*store, acme, picked(dir)).problemLine(); };
    ASSERT_TRUE(line("/w/a"));
    EXPECT_FALSE(line("/w/b"));
    EXPECT_EQ(line("/w/a"), problem());
    // A failure about no folder shows whatever is picked.
    store->tryProblems.put(acme, TryProblem{std::nullopt, "The stop failed."});
    EXPECT_EQ(line("/w/b"), QString("The stop failed."));
}

TEST_F(TryWorkTest, AStartedLookWhoseStatusCannotBeReadSaysSo)
{
    TrialStatus status;
    status.allowed = true;
    status.testCopy = true;
    trial(status);
    engine.on({"try-change", "acme", "--folder", "/w/a", "--way", "quick", "--data", "test"},
        FakeEngine::Reply().line(QJsonObject{{"kind", "result"}, {"ok", true}}));
    // Replaces the answer from SetUp. The run itself succeeds and only the status read after it
    // fails, so the line has to tell both, or the user would take the look for not started.
    engine.on({"try-change", "acme", "--status"}, FakeEngine::Reply::error("The status is locked."));
    awaitTask(TryWork::start(*store, acme, picked("/w/a")));
    EXPECT_EQ(problem(), QString("The quick look started, but its status could not be checked. The status is locked."));
}

TEST_F(TryWorkTest, AFailedStopKeepsItsLineAndReadsTheStatusAgain)
{
    TrialStatus status;
    status.active = true;
    trial(status);
    engine.on({"try-change", "acme", "--stop"}, FakeEngine::Reply::error("Live is busy."));
    awaitTask(TryWork::backToReleased(*store, acme));
    EXPECT_EQ(problem(), QString("Live is busy."));
    // A stop concerns the company and not a folder, so the problem names none and shows whatever
    // is picked.
    EXPECT_EQ(store->tryProblems.entry(acme)->folder, std::nullopt);
    // SetUp scripts this command but does not run it, so the one call is the read after the failed
    // stop.
    EXPECT_EQ(calls({"try-change", "acme", "--status"}), 1);
    EXPECT_FALSE(store->message());
}

class TestRoomWork : public TryWorkTest {
protected:
    void SetUp() override
    {
        // The base has to run first: it starts the store that the lines below fill.
        TryWorkTest::SetUp();
        FrameFolder f = roomReady("/w/a", "chg/checkout");
        LiveFolders answer;
        answer.folders.push_back(liveFolder(f));
        answer.testRoom = SharedTestRoom{"qv-compose-test", QStringLiteral("https://shared.example.com")};
        store->liveFolders.put(acme, answer);
        // The places count as read and empty, next to the shared room in the answer above.
        store->places.put(acme, std::vector<PlaceView>{});
        TrialStatus status;
        status.allowed = true;
        trial(status);
    }

    TryPageState roomPage() const
    {
        TryPageState page = picked("/w/a");
        page.way = QStringLiteral("room");
        return page;
    }
};

TEST_F(TestRoomWork, AskWithdrawAndAnswerKeepTheListCurrent)
{
    engine.on({"try-request", "acme", "--ask", "/w/a"},
        FakeEngine::Reply::json(QJsonObject{{"request", requestJson("chg/checkout", "asked")}}));
    awaitTask(TryWork::ask(*store, acme, roomPage()));
    EXPECT_FALSE(problem());
    ASSERT_TRUE(store->tryRequests());
    ASSERT_EQ(store->tryRequests()->size(), 1u);
    const TryRequest asked = store->tryRequests()->front();

    // A request that changed meanwhile is not withdrawn.
    TryRequest other = asked;
    // Same branch and stage, different title. The request is compared with the stored one by
    // content, so a page showing an outdated request cannot withdraw the current one.
    other.title = QStringLiteral("Another title");
    awaitTask(TryWork::withdraw(*store, acme, roomPage(), other));
    EXPECT_EQ(calls({"try-request", "--withdraw", "chg/checkout"}), 0);

    engine.on({"try-request", "--withdraw", "chg/checkout"}, FakeEngine::Reply::json(QJsonObject{{"withdrawn", "chg/checkout"}}));
    awaitTask(TryWork::withdraw(*store, acme, roomPage(), asked));
    EXPECT_TRUE(store->tryRequests()->empty());

    // In the test room: an answer, and no withdrawal any more.
    store->tryRequests = std::vector<TryRequest>{request("chg/checkout", "test-room")};
    // Taken back from the store, so it matches the stored request exactly and only its stage can
    // hold back the withdrawal.
    const TryRequest inRoom = store->tryRequests()->front();
    awaitTask(TryWork::withdraw(*store, acme, roomPage(), inRoom));
    // Still the one call from before; this attempt sent nothing.
    EXPECT_EQ(calls({"try-request", "--withdraw", "chg/checkout"}), 1);
    QJsonObject answered = requestJson("chg/checkout", "test-room");
    // The engine answers with the whole request. It takes the place of the stored one, which is
    // how the answer reaches the list.
    answered["answer"] = QJsonObject{{"word", "release"}, {"at", "2026-03-02T10:00:00Z"}};
    engine.on({"try-request", "--answer", "chg/checkout", "--word", "release"},
        FakeEngine::Reply::json(QJsonObject{{"request", answered}}));
    awaitTask(TryWork::answer(*store, acme, roomPage(), inRoom, "release"));
    ASSERT_EQ(store->tryRequests()->size(), 1u);
    ASSERT_TRUE(store->tryRequests()->front().answer);
    EXPECT_EQ(store->tryRequests()->front().answer->word, "release");
    // An answer already given is not sent again.
    awaitTask(TryWork::answer(*store, acme, roomPage(), store->tryRequests()->front(), "back"));
    // The word differs from the one given, and still nothing is sent: the first answer stands.
    EXPECT_EQ(calls({"try-request", "--answer", "chg/checkout", "--word", "back"}), 0);
}

TEST_F(TestRoomWork, AFailedAskLeavesTheRequestsAlone)
{
    // Set to an empty list first, so the check at the end can tell a list left alone from one that
    // gained an entry.
    store->tryRequests = std::vector<TryRequest>{};
    engine.on({"try-request", "acme", "--ask", "/w/a"}, FakeEngine::Reply::error("The slot holder is away."));
    awaitTask(TryWork::ask(*store, acme, roomPage()));
    EXPECT_EQ(problem(), QString("The slot holder is away."));
    // Unlike a failed stop, a failed ask belongs to the folder it was made for.
    EXPECT_EQ(store->tryProblems.entry(acme)->folder, QString("/w/a"));
    EXPECT_TRUE(store->tryRequests()->empty());
    EXPECT_FALSE(store->message());
}

TEST_F(TestRoomWork, SignInChecksTheTargetBeforeAnythingElse)
{
    // The room matches the one SetUp shares. Each case replaces one field of this target, so one
    // wrong field at a time has to be enough to refuse it.
    const QJsonObject good{{"company", "compose-probe"}, {"room", "qv-compose-test"}, {"origin", "https://test.example.com"},
        {"host", "test.example.com"}, {"user", "deploy"}, {"key", "/keys/admin"}};
    struct Case {
        const char* name;
        QString field;
        QString value;
        QString line;
    };
    const QString bad = QStringLiteral("Couldn’t verify the test room’s sign-in settings.");
    for (const Case& c : {Case{"another company", "company", "acme", bad}, Case{"another room", "room", "qv-other", bad},
             Case{"an origin with a port", "origin", "https://test.example.com:8443", bad},
             Case{"a relative key", "key", "keys/admin", bad},
             Case{"the test room's", "company", "compose-probe", "This Mac can’t verify a server administrator."}}) {
        // The test room's page answers as it should; then this computer cannot ask its owner.
        LocalHttpsServer server({"test.example.com"});
        server.answer(200, {{"x-quorvane-password-recovery", "fragment-v1"}});
        server.routeProbe("test.example.com");
        FakeOwnerApproval approval;
        // The owner cannot be asked in any of the cases, yet the bad targets give their own line.
        // That shows the target is checked before the owner is asked.
        approval.outcome = OwnerApproval::Outcome::unavailable;
        OwnerApproval* before = OwnerApproval::setCurrent(&approval);
        QJsonObject target = good;
        target[c.field] = c.value;
        engine.on({"test-room-recovery-target"}, FakeEngine::Reply::json(target));
        awaitTask(TryWork::signIn(*store, acme, roomPage()));
        EXPECT_EQ(problem(), c.line) << c.name;
        // The fake lives for one round of the loop, so the former one goes back before the round
        // ends.
        OwnerApproval::setCurrent(before);
    }
    // No page was opened in any round, neither for a bad target nor without the owner's approval.
    EXPECT_TRUE(opener.opened.isEmpty());
}

} // namespace
