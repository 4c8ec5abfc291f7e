/*
 * Drives the store's company commands against a scripted engine and checks which commands reach
 * it, in what order, and what the store holds afterwards. A typical test scripts the replies,
 * calls start(), then runs an action through track(), whose flag turns true once the task has
 * ended. Replies held at a named gate keep a command in flight, so a second press can land in the
 * middle of it until release() lets it go on. The marks in busy, startRequests, stopRequests and
 * restartRequests show how such a press was taken, and idle() checks that they are gone at the
 * end. The two table tests build an engine and a store of their own for each case.
 */
#include "StoreTestKit.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <functional>

using namespace StoreTestKit;

namespace {

// Each of these lists serves both to script a reply and to find the matching calls, so the words
// must be exactly those the store sends, in the same order.
const QStringList statusWords{"status"};
const QStringList startWords{"start", "acme"};
const QStringList stopWords{"stop", "acme"};
const QStringList dismissWords{"dismiss", "acme"};
const QStringList localStartWords{"local-start", "acme"};
const QStringList tryStopWords{"try-change", "acme", "--stop"};
const QStringList trialWords{"try-change", "acme", "--status"};

QJsonObject acmeJson(const QString& state)
{
    return StatusFixture::company("acme", state);
}

// A company that runs with this computer's device access to its Live.
QJsonObject deviceAcmeJson(const QString& state)
{
    QJsonObject acme = acmeJson(state);
    // This flag makes a start go out as local-start instead of start.
    acme["companyDataOnly"] = true;
    return acme;
}

// The store's actions take a decoded company, so a test can hand over one whose state differs from
// what the last status read said.
Company record(const QJsonObject& json)
{
    return Json::read<Company>(json);
}

FakeEngine::Reply companyReply(const QString& state)
{
    return FakeEngine::Reply::json(acmeJson(state));
}

// The command stays in flight until the test releases the gate; only then does the answer line
// come.
FakeEngine::Reply held(const QString& gate, const QJsonObject& answer)
{
    return FakeEngine::Reply().waitFor(gate).line(answer);
}

QJsonObject trialJson(bool active)
{
    return QJsonObject{{"active", active}};
}

} // namespace

class Control : public StoreTest {
protected:
    // The company commands the engine was given, in order, without the status and device access
    // reads and the probe.
    QStringList commands() const
    {
        QStringList out;
        // The status read and the probe are matched by all their words, local-status only by its
        // first, because the company's id follows it.
        for (const FakeEngine::Call& call : engine.calls())
            if (call.words != statusWords && call.words != QStringList{"which-commands"}
                && call.words.value(0) != "local-status")
                out << call.words.join(' ');
        return out;
    }

    // One entry left in any of the five makes this false, so it is asked only after the tracked
    // tasks have ended.
    bool idle() const
    {
        return store->busy->empty() && store->startRequests->empty() && store->stopRequests->empty()
            && store->restartRequests->empty() && store->startCalls.empty();
    }
};

TEST_F(Control, ADoubleClickRunsOneStartShownAtOnceAndTheBusyMarkWaitsForTheStatusRead)
{
    // The first reply serves the read at start-up. The second is held, which opens a gap between
    // the start's answer and the end of the status read that follows it.
    engine.onCalls(statusWords, {statusReply({acmeJson("stopped")}), held("read", StatusFixture::status({acmeJson("starting")}))});
    engine.on(startWords, FakeEngine::Reply().waitFor("start").line(acmeJson("starting")));
    start();
    const Company acme = record(acmeJson("stopped"));

    const auto first = track(store->startPressed(acme));
    // Recorded before the engine answers, so the point shows the start at once.
    EXPECT_TRUE(store->startRequests.contains("acme"));
    EXPECT_TRUE(store->startJustAsked("acme"));
    // The flag is checked without any waiting in between, so the second press has to end at once
    // while the first is still held at its gate.
    const auto second = track(store->startPressed(acme));
    EXPECT_TRUE(*second) << "the second click is ignored";

    ASSERT_TRUE(engine.waitForCalls(startWords));
    engine.release("start");
    ASSERT_TRUE(engine.waitForCalls(statusWords, 2));
    // Leaves time for marks that are cleared too early to disappear before the checks below look
    // at them.
    QTest::qWait(100);
    EXPECT_TRUE(store->busy.contains("acme")) << "busy until the status read after the start has ended";
    EXPECT_TRUE(store->startRequests.contains("acme"));
    EXPECT_FALSE(*first);

    engine.release("read");
    ASSERT_TRUE(waitFor([&] { return *first; }));
    // Counted after the first task has ended, so a second start that was merely put off until then
    // would show up here.
    EXPECT_EQ(calls(startWords), 1);
    EXPECT_EQ(store->companies().front().state, CompanyState::starting);
    EXPECT_TRUE(idle());
    EXPECT_FALSE(store->message());
}

TEST_F(Control, AClickWhileAnotherActionKeepsTheCompanyBusyIsIgnored)
{
    engine.on(statusWords, statusReply({acmeJson("running")}));
    engine.on({"mode", "acme", "release"}, FakeEngine::Reply().waitFor("mode").line(acmeJson("running")));
    start();
    // The record says stopped although the status says running. Its state therefore gives no
    // reason to refuse a start, and the mode command in flight is what the click runs into.
    const Company acme = record(acmeJson("stopped"));

    const auto mode = track(store->act("acme", {"mode", "acme", "release"}));
    const auto click = track(store->startPressed(acme));
    EXPECT_TRUE(*click);
    EXPECT_FALSE(store->startRequests.contains("acme"));
    engine.release("mode");
    ASSERT_TRUE(waitFor([&] { return *mode; }));
    // The mode command has ended by now, so this also shows that the click was dropped and not
    // kept for later.
    EXPECT_EQ(calls(startWords), 0);
}

TEST_F(Control, AClickDuringAStopBecomesARestartThatStartsFromTheStateTheStopLeft)
{
    // The stop leaves a failed start behind: the restart dismisses it first.
    engine.onCalls(statusWords, {statusReply({acmeJson("running")}), statusReply({acmeJson("problem")}),
                                    statusReply({acmeJson("stopped")})});
    engine.on(stopWords, FakeEngine::Reply().waitFor("stop").line(acmeJson("problem")));
    engine.on(dismissWords, companyReply("stopped"));
    engine.on(startWords, companyReply("starting"));
    start();
    // This record keeps saying running for the whole test. The dismiss expected below can
    // therefore only come from the newer problem state that the stop brought back.
    const Company acme = record(acmeJson("running"));

    const auto hold = track(store->stopPressed(acme));
    ASSERT_TRUE(store->stopRequests.contains("acme"));
    EXPECT_EQ(*store->stopRequests.entry("acme"), StopRequest::stop);
    ASSERT_TRUE(engine.waitForCalls(stopWords));
    // A second hold during the stop does nothing.
    const auto secondHold = track(store->stopPressed(acme));
    EXPECT_TRUE(*secondHold);

    const auto click = track(store->startPressed(acme));
    EXPECT_TRUE(*click) << "the click only records the restart";
    EXPECT_TRUE(store->restartRequests.contains("acme"));
    EXPECT_FALSE(store->startRequests.contains("acme"));
    // A click that only asks for a restart also counts as a start just asked, although
    // startRequests has no entry for it.
    EXPECT_TRUE(store->startJustAsked("acme"));

    engine.release("stop");
    // The hold's task carries the restart as well: once it has ended, the dismiss and the start
    // have been sent too.
    ASSERT_TRUE(waitFor([&] { return *hold; }));
    EXPECT_EQ(commands(), (QStringList{"stop acme", "dismiss acme", "start acme"}));
    EXPECT_TRUE(idle());
}

TEST_F(Control, AHoldDuringAWaitingRestartDropsOnlyTheRestart)
{
    engine.onCalls(statusWords, {statusReply({acmeJson("running")}), statusReply({acmeJson("stopped")})});
    engine.on(stopWords, FakeEngine::Reply().waitFor("stop").line(acmeJson("stopped")));
    start();
    const Company acme = record(acmeJson("running"));

    const auto hold = track(store->stopPressed(acme));
    ASSERT_TRUE(engine.waitForCalls(stopWords));
    track(store->startPressed(acme));
    ASSERT_TRUE(store->restartRequests.contains("acme"));

    // With a stop in flight and a restart waiting behind it, the cancel takes back the restart and
    // returns at once. It does not turn into a stop of its own.
    const auto secondHold = track(store->cancelStart(acme));
    EXPECT_TRUE(*secondHold);
    EXPECT_FALSE(store->restartRequests.contains("acme"));
    EXPECT_TRUE(store->stopRequests.contains("acme")) << "the stop goes on";

    engine.release("stop");
    ASSERT_TRUE(waitFor([&] { return *hold; }));
    // A single stop shows both halves: the dropped restart sent no start, and the second hold sent
    // no further stop.
    EXPECT_EQ(commands(), QStringList{"stop acme"});
    EXPECT_TRUE(idle());
}

TEST_F(Control, AHoldDuringADeviceAccessStartWaitsForTheStartCallThenStops)
{
    engine.onCalls(statusWords, {statusReply({deviceAcmeJson("stopped")}), statusReply({deviceAcmeJson("stopped")})});
    // The start fails as well: a cancelled start drops its failure.
    engine.on(localStartWords, FakeEngine::Reply().waitFor("start").line(QJsonObject{{"error", "No key here."}}));
    engine.on(stopWords, FakeEngine::Reply::json(deviceAcmeJson("stopped")));
    start();
    const Company acme = record(deviceAcmeJson("stopped"));

    const auto click = track(store->startPressed(acme));
    ASSERT_TRUE(engine.waitForCalls(localStartWords));
    EXPECT_TRUE(store->busy.contains("acme"));
    const auto hold = track(store->cancelStart(acme));
    // The request is recorded at once, before its command can be sent. Its kind is cancel here,
    // while a hold through stopPressed records stop.
    EXPECT_EQ(*store->stopRequests.entry("acme"), StopRequest::cancel);
    // Time for a premature stop to reach the engine; without it the zero below would prove little.
    QTest::qWait(300);
    EXPECT_EQ(calls(stopWords), 0) << "no stop while the start call runs";

    engine.release("start");
    ASSERT_TRUE(waitFor([&] { return *hold && *click; }));
    EXPECT_EQ(commands(), (QStringList{"local-start acme", "stop acme"}));
    // The start read no status of its own: one at start-up, one after the stop.
    EXPECT_EQ(calls(statusWords), 2);
    // The error from local-start was answered after the cancel, so it is not shown as a message.
    EXPECT_FALSE(store->message());
    EXPECT_TRUE(idle());
}

// A start from the problem state takes two commands, dismiss and then start, and the cancel
// arrives during the first. The start has to look for a cancel again once the dismiss has
// returned; otherwise it would go on and start a company that was just cancelled.
TEST_F(Control, ACancelDuringTheDismissBeforeAStartLeavesTheCompanyStopped)
{
    engine.onCalls(statusWords, {statusReply({acmeJson("problem")}), statusReply({acmeJson("stopped")})});
    engine.on(dismissWords, FakeEngine::Reply().waitFor("dismiss").line(acmeJson("stopped")));
    // Has a reply although no start is expected; the count of zero below shows that it stays
    // unused.
    engine.on(startWords, companyReply("starting"));
    engine.on(stopWords, companyReply("stopped"));
    start();
    const Company acme = record(acmeJson("problem"));

    const auto click = track(store->startPressed(acme));
    ASSERT_TRUE(engine.waitForCalls(dismissWords));
    const auto hold = track(store->cancelStart(acme));
    QTest::qWait(300);
    EXPECT_EQ(calls(stopWords), 0) << "the cancel waits for the dismiss";

    engine.release("dismiss");
    ASSERT_TRUE(waitFor([&] { return *hold && *click; }));
    EXPECT_EQ(calls(startWords), 0) << "the company does not start after it was cancelled";
    // The stop is sent even though the dismiss already answered stopped: a cancel ends in a stop
    // command whatever state the dismiss left.
    EXPECT_EQ(commands(), (QStringList{"dismiss acme", "stop acme"}));
    EXPECT_EQ(store->companies().front().state, CompanyState::stopped);
    EXPECT_TRUE(idle());
}

// The same two-step start, cancelled one step later. The start command is already with the engine
// and is not withdrawn, so the stop follows it and the order becomes dismiss, start, stop.
TEST_F(Control, ACancelDuringTheStartAfterADismissStopsOnceTheStartReturns)
{
    engine.onCalls(statusWords, {statusReply({acmeJson("problem")}), statusReply({acmeJson("stopped")})});
    engine.on(dismissWords, companyReply("stopped"));
    engine.on(startWords, FakeEngine::Reply().waitFor("start").line(acmeJson("starting")));
    engine.on(stopWords, companyReply("stopped"));
    start();
    const Company acme = record(acmeJson("problem"));

    const auto click = track(store->startPressed(acme));
    // Waiting for the start call places the cancel after the dismiss; a cancel made earlier would
    // keep the start from being sent at all.
    ASSERT_TRUE(engine.waitForCalls(startWords));
    const auto hold = track(store->cancelStart(acme));
    QTest::qWait(300);
    EXPECT_EQ(calls(stopWords), 0);
    engine.release("start");
    ASSERT_TRUE(waitFor([&] { return *hold && *click; }));
    EXPECT_EQ(commands(), (QStringList{"dismiss acme", "start acme", "stop acme"}));
    EXPECT_TRUE(idle());
}

TEST_F(Control, AFailureLandsInTheMessageAndTheMarksStillClear)
{
    struct Case {
        const char* name;
        QJsonObject company;
        QStringList words;
        FakeEngine::Reply reply;
        // When this is empty, the test asks only that there is some message and leaves its wording
        // open.
        QString message;
    };
    // The cases fail in two ways: the engine reports an error, whose text becomes the message
    // unchanged, or it answers with JSON that lacks the state a device access start needs.
    const std::vector<Case> cases{
        {"engine error", acmeJson("stopped"), startWords, FakeEngine::Reply::error("The studio did not answer."),
            "The studio did not answer."},
        {"device-access engine error", deviceAcmeJson("stopped"), localStartWords,
            FakeEngine::Reply::error("This Mac has no approved key."), "This Mac has no approved key."},
        {"device-access answer without state", deviceAcmeJson("stopped"), localStartWords,
            FakeEngine::Reply::json(QJsonObject{{"ok", true}}), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the store, so that the store's first status read already goes to this
        // engine.
        FakeEngine scoped;
        scoped.on(statusWords, statusReply({c.company}));
        scoped.on(c.words, c.reply);
        store = makeStore();
        ASSERT_TRUE(scoped.waitForCalls(statusWords));
        // A call that was sent is not yet a read that has ended. The press waits for the end, so
        // the start-up read cannot overlap with the one after the failure.
        ASSERT_TRUE(waitFor([&] { return store->statusRefresh.idle(); }));

        const auto click = track(store->startPressed(record(c.company)));
        ASSERT_TRUE(waitFor([&] { return *click; }));
        ASSERT_TRUE(store->message());
        if (!c.message.isEmpty())
            EXPECT_EQ(*store->message(), c.message);
        else
            EXPECT_FALSE(store->message()->isEmpty()) << "a decoding failure has its own sentence";
        // Two reads: one at start-up and one after the failed start.
        EXPECT_EQ(scoped.callsOf(statusWords).size(), 2u) << "the status is read after the failure";
        EXPECT_TRUE(idle());
        // The store has to go first, because this case's engine is destroyed at the end of the
        // pass.
        store.reset();
    }
}

TEST_F(Control, EachOperationSendsItsCommandsInOrder)
{
    using Op = std::function<QCoro::Task<>(Store&, const Company&)>;
    struct Case {
        const char* name;
        QJsonObject company;
        // Wrapping each operation in the same signature lets one loop run start, startHere,
        // restart and load with their different arguments.
        Op op;
        QStringList expected;
    };
    // A testbed is switched on and off by start and stop alone. Its cases expect no mode command,
    // while other companies change between workshop and release.
    QJsonObject testbed = acmeJson("stopped");
    testbed["kind"] = "testbed";
    QJsonObject runningTestbed = testbed;
    runningTestbed["state"] = "running";
    // The record's state decides whether a stop comes first. Restarting a running company with a
    // mode and fresh gives stop, mode, start --fresh; the same call on a stopped one, without
    // those arguments, gives start alone. A mode change sits after the stop and before the start,
    // so the company is not running while its mode changes.
    const std::vector<Case> cases{
        {"start", acmeJson("stopped"), [](Store& s, const Company& c) { return s.start(c, false); }, {"start acme"}},
        {"fresh start", acmeJson("stopped"), [](Store& s, const Company& c) { return s.start(c, true); },
            {"start acme --fresh"}},
        {"a failed start is dismissed first", acmeJson("problem"),
            [](Store& s, const Company& c) { return s.startHere(c); }, {"dismiss acme", "start acme"}},
        {"a device-access start is never dismissed", deviceAcmeJson("problem"),
            [](Store& s, const Company& c) { return s.startHere(c); }, {"local-start acme", "local-status acme"}},
        {"restart of a running company", acmeJson("running"),
            [](Store& s, const Company& c) { return s.restart(c, QString("workshop"), true); },
            {"stop acme", "mode acme workshop", "start acme --fresh"}},
        {"restart of a stopped company", acmeJson("stopped"),
            [](Store& s, const Company& c) { return s.restart(c); }, {"start acme"}},
        {"sources on", acmeJson("stopped"), [](Store& s, const Company& c) { return s.load(c, true); },
            {"mode acme workshop", "start acme"}},
        {"sources off while stopped", acmeJson("stopped"), [](Store& s, const Company& c) { return s.load(c, false); },
            {"mode acme release"}},
        {"sources off while running", acmeJson("running"), [](Store& s, const Company& c) { return s.load(c, false); },
            {"stop acme", "mode acme release"}},
        {"testbed on", testbed, [](Store& s, const Company& c) { return s.load(c, true); }, {"start acme"}},
        {"testbed off", runningTestbed, [](Store& s, const Company& c) { return s.load(c, false); }, {"stop acme"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEngine scoped;
        scoped.on(statusWords, statusReply({c.company}));
        // Answers the commands without a script of their own with the company as it was at first,
        // so a stop of a running company still gets an answer that says running.
        scoped.otherwise(FakeEngine::Reply::json(c.company));
        // A state alone is enough for a device access start to be accepted.
        scoped.on(localStartWords, FakeEngine::Reply::json(QJsonObject{{"state", "starting"}}));
        store = makeStore();
        ASSERT_TRUE(scoped.waitForCalls(statusWords));
        ASSERT_TRUE(waitFor([&] { return store->statusRefresh.idle(); }));

        const auto done = track(c.op(*store, record(c.company)));
        ASSERT_TRUE(waitFor([&] { return *done; }));
        QStringList sent;
        // Unlike commands(), this keeps local-status, because the device access case expects that
        // read right after local-start.
        for (const FakeEngine::Call& call : scoped.calls())
            if (call.words != statusWords && call.words != QStringList{"which-commands"})
                sent << call.words.join(' ');
        EXPECT_EQ(sent, c.expected);
        EXPECT_FALSE(store->message());
        EXPECT_TRUE(store->busy->empty());
        store.reset();
    }
}

TEST_F(Control, StartJustAskedFollowsTheDoubleClickInterval)
{
    engine.on(statusWords, statusReply({acmeJson("stopped")}));
    engine.on(startWords, companyReply("starting"));
    start();
    EXPECT_FALSE(store->startJustAsked("acme")) << "never started here";

    const auto click = track(store->startPressed(record(acmeJson("stopped"))));
    // The time is there as soon as the press returns, before the engine has answered. Measuring
    // from it keeps the checks below independent of how long the test itself takes.
    const QDateTime asked = store->startAskedAt.at("acme");
    // Taken from the platform's style hints, so the limits are tested against whatever interval is
    // in force.
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    EXPECT_TRUE(store->startJustAsked("acme", asked.addMSecs(100)));
    // The interval itself is already too late: with 400 ms, 399 still counts as just asked and 400
    // does not.
    EXPECT_TRUE(store->startJustAsked("acme", asked.addMSecs(interval - 1)));
    EXPECT_FALSE(store->startJustAsked("acme", asked.addMSecs(interval)));
    ASSERT_TRUE(waitFor([&] { return *click; }));
}

TEST_F(Control, BackToTheReleasedVersionTwiceRunsOneCommand)
{
    engine.on(statusWords, statusReply({acmeJson("running")}));
    engine.on(tryStopWords, held("back", trialJson(false)));
    start();
    const Company acme = record(acmeJson("running"));
    // Planted so that the test can see a successful return clear it.
    store->trialProblems.put(QString("acme"), QString("An old problem."));

    const auto first = track(store->backToReleased(acme));
    ASSERT_TRUE(store->tryActivities.contains("acme"));
    EXPECT_EQ(*store->tryActivities.entry("acme"), TryActivity::returning);
    // The first return is still held at its gate, so this press meets the returning mark and ends
    // without a command.
    const auto second = track(store->backToReleased(acme));
    EXPECT_TRUE(*second);

    engine.release("back");
    ASSERT_TRUE(waitFor([&] { return *first; }));
    EXPECT_EQ(calls(tryStopWords), 1);
    ASSERT_TRUE(store->trials.contains("acme"));
    // The inactive trial comes from the answer to the stop itself; this test scripts no separate
    // trial read.
    EXPECT_FALSE(store->trials.entry("acme")->isActive());
    EXPECT_FALSE(store->trialProblems.contains("acme"));
    EXPECT_FALSE(store->tryActivities.contains("acme"));
    // One read at start-up and one after the return.
    EXPECT_EQ(calls(statusWords), 2);
}

TEST_F(Control, BackToTheReleasedVersionThatFailsReadsTheTrialAndSaysWhy)
{
    engine.on(statusWords, statusReply({acmeJson("running")}));
    engine.on(tryStopWords, FakeEngine::Reply::error("The try did not stop."));
    // A failed stop does not say whether the trial still runs, so the store asks for it. The
    // answer says active, and that is what the trial entry must show afterwards.
    engine.on(trialWords, FakeEngine::Reply::json(trialJson(true)));
    start();

    const auto back = track(store->backToReleased(record(acmeJson("running"))));
    ASSERT_TRUE(waitFor([&] { return *back; }));
    ASSERT_TRUE(store->message());
    EXPECT_EQ(*store->message(), "The try did not stop.");
    EXPECT_EQ(calls(trialWords), 1);
    ASSERT_TRUE(store->trials.contains("acme"));
    EXPECT_TRUE(store->trials.entry("acme")->isActive());
    // The mark clears after a failure too, so a later press is not blocked by it.
    EXPECT_FALSE(store->tryActivities.contains("acme"));
    EXPECT_EQ(calls(statusWords), 2);
}
