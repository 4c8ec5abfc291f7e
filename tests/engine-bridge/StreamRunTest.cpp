// Streamed runs line by line against the stand-in engine.
#include "AwaitTask.h"
#include "FakeEngine.h"
#include "StreamRun.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using Reply = FakeEngine::Reply;

// Leaves the line key out when no text is given. StreamRun then stores an empty string, so
// step("push", "done") is expected back as {"push", "done", ""}.
QJsonObject step(const QString& id, const QString& state, const QString& line = {})
{
    QJsonObject o{{"kind", "step"}, {"step", id}, {"state", state}};
    if (!line.isEmpty())
        o["line"] = line;
    return o;
}

QJsonObject result(bool ok)
{
    return QJsonObject{{"kind", "result"}, {"ok", ok}};
}

// Gives a braced list its type inside EXPECT_EQ. The parentheses of the call also keep the commas
// between the braces from splitting the macro's arguments.
std::vector<StreamRun::Step> steps(std::initializer_list<StreamRun::Step> list)
{
    return list;
}

const QStringList publish{"publish-live", "acme"};

} // namespace

TEST(StreamRun, FollowsOneStepToASuccessfulResult)
{
    FakeEngine engine;
    engine.on(publish, Reply().line(step("push", "running", "Sending")).sleep(30).line(step("push", "done", "Sent"))
                           .line(result(true)));
    StreamRun run;
    // The spy has to be attached before run, or it would miss the signal for the reset.
    QSignalSpy changes(&run, &StreamRun::changed);
    awaitTask(run.run(publish));

    // Both lines carry the id push, so they leave one entry with the later state and text.
    EXPECT_EQ(run.steps(), steps({{"push", "done", "Sent"}}));
    EXPECT_EQ(run.done(), true);
    EXPECT_FALSE(run.reason().has_value());
    EXPECT_FALSE(run.running());
    EXPECT_FALSE(run.unavailable());
    EXPECT_EQ(run.process(), nullptr);
    ASSERT_TRUE(run.last().has_value());
    // The last line is kept whatever its kind, so here it is the result and not the step before
    // it.
    EXPECT_EQ(run.last()->kind, "result");
    EXPECT_GE(changes.count(), 4); // the reset, three lines, the end
}

TEST(StreamRun, OutcomesOfTheLines)
{
    struct Case {
        const char* name;
        Reply reply;
        // An empty value would mean that the run has no verdict yet. Every row expects one,
        // because a run that ended without a result counts as false.
        std::optional<bool> done;
        std::optional<QString> reason;
        bool unavailable;
    };
    // The wording decides, not the mere presence of an error: this text makes the run unavailable
    // and replaces the reason, while "Live said no." below is passed on as it stands.
    const QJsonObject unknown{{"error", "tavrel knows status, start and stop."}};
    // An error line fails the run even if it also says ok, but a later good result turns done to
    // true and leaves the error's text as the reason. A tail without a line feed is still read
    // when the engine ends: the whole object counts as the result, the cut one is dropped and
    // leaves no answer. The exit status plays no part.
    const Case cases[] = {
        {"result not ok without reason", Reply::json(result(false)), false, StreamRun::stoppedReason, false},
        {"result not ok with reason",
            Reply::json(QJsonObject{{"kind", "result"}, {"ok", false}, {"reason", "Live is busy."}}), false,
            "Live is busy.", false},
        {"result without ok", Reply::json(QJsonObject{{"kind", "result"}}), false, StreamRun::stoppedReason, false},
        {"unknown command", Reply::json(unknown), false, StreamRun::unavailableReason, true},
        {"other error", Reply::json(QJsonObject{{"error", "Live said no."}, {"kind", "result"}, {"ok", true}}), false,
            "Live said no.", false},
        {"error then success", Reply().line(QJsonObject{{"error", "A hiccup."}}).line(result(true)), true, "A hiccup.",
            false},
        {"no output", Reply::nothing(), false, StreamRun::noAnswerReason, false},
        {"only steps", Reply::json(step("push", "running")), false, StreamRun::noAnswerReason, false},
        {"killed part-way", Reply().line(step("push", "running")).raw("{\"kind\":\"res").crash(), false,
            StreamRun::noAnswerReason, false},
        {"exit status ignored", Reply().line(result(true)).exit(2), true, std::nullopt, false},
        {"last line without a line feed", Reply().line(step("a", "done")).raw(R"({"kind":"result","ok":true})"), true,
            std::nullopt, false},
        {"carriage returns and empty lines", Reply().raw("\r\n\n{\"kind\":\"result\",\"ok\":true}\r\n\n"), true,
            std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A fresh engine and a fresh run for each row keep one outcome from leaking into the next.
        FakeEngine engine;
        engine.on(publish, c.reply);
        StreamRun run;
        awaitTask(run.run(publish));
        EXPECT_EQ(run.done(), c.done) << c.name;
        EXPECT_EQ(run.reason(), c.reason) << c.name;
        EXPECT_EQ(run.unavailable(), c.unavailable) << c.name;
        EXPECT_FALSE(run.running()) << c.name;
    }
}

TEST(StreamRun, StepsKeepTheOrderOfTheirFirstAppearance)
{
    FakeEngine engine;
    // The second build line updates the first entry in place, so build stays ahead of push
    // although push was reported in between. The step without a state and the line of kind plan
    // add no entry.
    engine.on(publish, Reply()
                           .line(step("build", "running", "Building"))
                           .line(step("push", "running"))
                           .line(step("build", "done", "Built"))
                           .line(QJsonObject{{"kind", "step"}, {"step", "ignored"}})
                           .line(QJsonObject{{"kind", "plan"}, {"step", "plan"}, {"state", "x"}})
                           .line(step("push", "done", "Pushed")));
    StreamRun run;
    awaitTask(run.run(publish));
    EXPECT_EQ(run.steps(), steps({{"build", "done", "Built"}, {"push", "done", "Pushed"}}));
}

TEST(StreamRun, ALineThatIsNotJsonIsSkippedWithoutATrace)
{
    FakeEngine engine;
    // The first noise line is no JSON at all; the second is valid JSON but an array, not an
    // object. Both stand between two good lines, so reading has to go on after them.
    engine.on(publish, Reply()
                           .line(step("push", "running"))
                           .raw("npm WARN something\n[1,2]\n")
                           .line(step("push", "done")));
    StreamRun run;
    awaitTask(run.run(publish));
    ASSERT_TRUE(run.last().has_value());
    EXPECT_EQ(run.last()->state, "done");
    EXPECT_EQ(run.steps(), steps({{"push", "done", ""}}));
}

TEST(StreamRun, TheTrialStepFeedsTheUploadReceipt)
{
    FakeEngine engine;
    QJsonObject verified = step("trial", "running", "Uploaded and confirmed");
    verified["upload"] = "verified";
    engine.on(publish, Reply().line(verified).waitFor("next").line(step("trial", "done", "Trial ready")));
    StreamRun run;
    // The task is held and not awaited, so the test can look at the run while the engine waits for
    // its release.
    auto task = run.run(publish);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !run.steps().empty(); }, 30000));
    EXPECT_EQ(run.steps(), steps({{"trial", "running", "Uploaded and confirmed"}}));
    // While the trial step still shows the confirmed text itself, there is no additional line.
    // Once "Trial ready" has replaced that text in the step, the receipt gives it back.
    EXPECT_FALSE(run.trialUpload().additionalLine().has_value());
    EXPECT_TRUE(run.running());
    // The release must come before the await, since the engine sends nothing more until then and
    // the task could not finish.
    engine.release("next");
    awaitTask(std::move(task));
    EXPECT_EQ(run.trialUpload().additionalLine(), "Uploaded and confirmed");
    EXPECT_EQ(run.steps(), steps({{"trial", "done", "Trial ready"}}));
}

TEST(StreamRun, PublishesEachLineAsItArrives)
{
    FakeEngine engine;
    engine.on(publish, Reply().line(step("push", "running", "Sending")).waitFor("end").line(result(true)));
    StreamRun run;
    auto task = run.run(publish);
    // No event loop has run since the call, so run must have marked itself running and created the
    // process before it first gave up control.
    EXPECT_TRUE(run.running());
    EXPECT_NE(run.process(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.last().has_value(); }, 30000));
    EXPECT_EQ(run.steps(), steps({{"push", "running", "Sending"}}));
    // A step alone settles nothing; done stays empty until the run gets its result or ends.
    EXPECT_FALSE(run.done().has_value());
    engine.release("end");
    awaitTask(std::move(task));
    EXPECT_EQ(run.done(), true);
}

TEST(StreamRun, StopEndsTheEngineAndTheRunEndsWithoutAnAnswer)
{
    FakeEngine engine;
    // This name is not released in the test, so only stop can end the engine.
    engine.on(publish, Reply().line(step("push", "running")).waitFor("never"));
    StreamRun run;
    run.stop(); // nothing held: nothing happens
    auto task = run.run(publish);
    // Waiting for the first line makes sure that stop meets an engine that is already at work.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.last().has_value(); }, 30000));
    run.stop();
    awaitTask(std::move(task));
    EXPECT_EQ(run.done(), false);
    // A stopped run is told like an engine that died without a result; there is no reason of its
    // own for it.
    EXPECT_EQ(run.reason(), StreamRun::noAnswerReason);
    EXPECT_FALSE(run.running());
    EXPECT_EQ(run.process(), nullptr);
}

TEST(StreamRun, AStoppedRunKeepsTheReasonAnEarlierLineGave)
{
    FakeEngine engine;
    engine.on(publish, Reply().line(QJsonObject{{"error", "Live is on hold."}}).waitFor("never"));
    StreamRun run;
    auto task = run.run(publish);
    // The error's text must have arrived before the stop. The missing answer then fills in a
    // reason only where no line has given one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return run.reason().has_value(); }, 30000));
    run.stop();
    awaitTask(std::move(task));
    EXPECT_EQ(run.done(), false);
    EXPECT_EQ(run.reason(), "Live is on hold.");
}

TEST(StreamRun, ALaunchFailureEndsTheRunAtOnce)
{
    FakeEngine engine;
    // Makes the start itself fail, so no line and no exit of an engine can end the run.
    qputenv("QUORVANE_NODE", "/nonexistent/quorvane/node");
    StreamRun run;
    awaitTask(run.run(publish), 5000);
    EXPECT_EQ(run.done(), false);
    ASSERT_TRUE(run.reason().has_value());
    // Only the fixed beginning is compared; the rest of the message is left open.
    EXPECT_TRUE(run.reason()->startsWith("Quorvane cannot start its engine: ")) << run.reason()->toStdString();
    EXPECT_FALSE(run.running());
    EXPECT_EQ(run.process(), nullptr);
}

TEST(StreamRun, RunningAgainStartsFromACleanState)
{
    FakeEngine engine;
    // The first call gets the first reply and the second call the other, so the two runs can be
    // told apart.
    engine.onCalls(publish, {Reply().line(step("a", "done")).line(QJsonObject{{"error", "tavrel knows x."}}),
                                Reply::json(step("b", "running"))});
    // A run can be built with an outcome already in it: it is done without ever having had a
    // process.
    StreamRun run(steps({{"old", "done", ""}}), true, QString("old"));
    EXPECT_EQ(run.done(), true);
    EXPECT_FALSE(run.running());
    awaitTask(run.run(publish));
    EXPECT_TRUE(run.unavailable());
    awaitTask(run.run(publish));
    EXPECT_FALSE(run.unavailable());
    // Neither "old" nor "a" is left, so each run cleared the steps before its own lines came.
    EXPECT_EQ(run.steps(), steps({{"b", "running", ""}}));
    EXPECT_EQ(run.reason(), StreamRun::noAnswerReason);
}

TEST(StreamRun, ASecondRunWhileOneIsUnderWayStartsNothing)
{
    FakeEngine engine;
    engine.on(publish, Reply().line(step("push", "running")).waitFor("end").line(result(true)));
    StreamRun run;
    auto first = run.run(publish);
    // The engine has to have taken the first call, or the second run might not overlap with it.
    ASSERT_TRUE(engine.waitForCalls(publish));
    // The first run is still held at "end", so this task can finish in time only if it neither
    // waits for that run nor starts another.
    awaitTask(run.run(publish), 2000);
    EXPECT_TRUE(run.running());
    engine.release("end");
    awaitTask(std::move(first));
    EXPECT_EQ(run.done(), true);
    EXPECT_EQ(engine.callsOf(publish).size(), 1u);
}

TEST(StreamRun, DroppingTheRunLeavesTheEngineRunning)
{
    FakeEngine engine;
    engine.on(publish, Reply().line(step("push", "running")).waitFor("end").line(result(true)));
    // Held by pointer so that the run can be destroyed while its task is still there.
    auto run = std::make_unique<StreamRun>();
    auto task = run->run(publish);
    ASSERT_TRUE(QTest::qWaitFor([&] { return run->last().has_value(); }, 30000));
    const qint64 pid = engine.calls().at(0).pid;
    run.reset();
    QTest::qWait(100);
    // Signal 0 is not delivered; it only asks whether the process exists, and 0 means that it
    // does. The pause before it gives a wrongly sent stop time to take effect.
    EXPECT_EQ(::kill(pid_t(pid), 0), 0) << "the engine was stopped";
    engine.release("end");
    awaitTask(std::move(task));
    // A process that has ended but was not yet collected still answers signal 0, so this also
    // waits until it has been reaped.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, 10000));
}

TEST(StreamRun, AnObserverThatRunsTheEventLoopMissesNoLineAndNoEnd)
{
    // A view may open a modal dialog when a line arrives; the engine goes on meanwhile and may end.
    FakeEngine engine;
    engine.on(publish, Reply().line(QJsonObject{{"error", "Live is on hold."}}).sleep(50).line(step("push", "done"))
                           .line(result(true)));
    StreamRun run;
    bool nested = false;
    QObject::connect(&run, &StreamRun::changed, [&] {
        // The first signal comes from the reset, before any line, and is passed over. The flag is
        // set before the wait because changed fires again inside it and would otherwise nest
        // without end.
        if (nested || !run.last())
            return;
        nested = true;
        // Far longer than the engine's pause of 50, so the remaining lines and the end arrive
        // inside this inner loop.
        QTest::qWait(1000);
    });
    awaitTask(run.run(publish), 30000);
    EXPECT_TRUE(nested);
    EXPECT_EQ(run.done(), true);
    EXPECT_EQ(run.reason(), "Live is on hold.");
    EXPECT_EQ(run.steps(), steps({{"push", "done", ""}}));
    EXPECT_FALSE(run.running());
}
