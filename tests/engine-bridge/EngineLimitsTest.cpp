// What the launcher allows a misbehaving engine: reads that hang end, answers without end are cut
// off, stuck control commands can be ended, and a run that ends without an answer says so.
#include "AwaitTask.h"
#include "Engine.h"
#include "EngineRuns.h"
#include "FakeEngine.h"
#include "StreamRun.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

using namespace std::chrono_literals;

namespace {

// The engine's failure text, or "answer: " and the bytes.
QString outcome(QCoro::Task<QByteArray> task)
{
    try {
        // The prefix keeps an answer apart from a failure text, even an empty one: a run that
        // prints nothing gives "answer: ".
        return QStringLiteral("answer: ") + QString::fromUtf8(awaitTask(std::move(task), 60000));
    } catch (const EngineError& e) {
        return e.userText();
    }
}

// A process counts as gone when its entry in /proc cannot be opened, or when it has exited and
// only waits to be collected by its parent (state Z).
bool processGone(qint64 pid)
{
    // A zombie has no memory map; a process that is gone has no folder.
    QFile maps(QStringLiteral("/proc/%1/status").arg(pid));
    if (!maps.open(QIODevice::ReadOnly))
        return true;
    return maps.readAll().contains("State:\tZ");
}

// This program's resident memory in KiB, from a line such as "VmRSS:   12345 kB": the six
// characters of the label are dropped, the blanks trimmed, and the first word read as 12345. It is
// 0 if there is no such line.
qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong();
    return 0;
}

// Cuts the patience to 1.5 seconds, so that a hanging read ends within a test. TearDown passes no
// value, so that the short time does not carry over into later tests.
class EngineLimits : public ::testing::Test {
protected:
    FakeEngine engine;
    void SetUp() override { EngineRuns::setPatience(1500ms); }
    void TearDown() override { EngineRuns::setPatience(std::nullopt); }
};

} // namespace

TEST(EngineRunsTable, ReadsAreTheStatusProbeAndPageAndRecordReads)
{
    // The first word alone does not decide: try-change is a read with --status, but not with
    // --stop in the next list.
    for (const QStringList& words : {QStringList{"status"}, {"which-commands"}, {"log", "a", "--lines", "300"},
             {"places", "a"}, {"changes", "a", "--files"}, {"versions", "a"}, {"try-change", "a", "--status"},
             {"local-status", "a"}, {"server-show", "s"}, {"owner-recovery-target", "a"}})
        EXPECT_TRUE(EngineRuns::isRead(words)) << words.join(' ').toStdString();
    // The empty command at the end must be handled too, and is no read.
    for (const QStringList& words : {QStringList{"start", "a"}, {"stop", "a"}, {"try-change", "a", "--stop"},
             {"publish-live", "a"}, {"open", "a", "studio", "--hand-back"}, {"setup", "--folder", "f", "--resume"},
             {"clone", "x"}, {}})
        EXPECT_FALSE(EngineRuns::isRead(words)) << words.join(' ').toStdString();
    EXPECT_TRUE(EngineRuns::isControl({"start", "a", "--fresh"}));
    EXPECT_TRUE(EngineRuns::isControl({"local-start", "a"}));
    // A control command needs its company: "start" alone is not one.
    EXPECT_FALSE(EngineRuns::isControl({"start"}));
    EXPECT_FALSE(EngineRuns::isControl({"status"}));
}

TEST_F(EngineLimits, AReadThatHangsEndsAfterThePatienceAndItsProcessIsGone)
{
    // Nothing in this test releases "never", so only the patience can end the run.
    engine.on({"status"}, FakeEngine::Reply().waitFor("never"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(outcome(Engine::run({"status"})), EngineRuns::lateSentence);
    // A little under the 1500 ms of patience, to leave room for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 1400);
    const auto calls = engine.callsOf({"status"});
    ASSERT_EQ(calls.size(), 1u);
    // The caller may have its failure text before the process has left the system, so this waits
    // instead of checking once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(calls[0].pid); }, 10000));
    EXPECT_EQ(EngineRuns::running(), 0);
}

TEST_F(EngineLimits, AControlCommandHasNoTimeLimitButAStuckOneCanBeEndedForItsCompanyOnly)
{
    engine.on({"start", "acme"}, FakeEngine::Reply().waitFor("go").line(QJsonObject{{"id", "acme"}}));
    engine.on({"start", "bolt"}, FakeEngine::Reply().waitFor("go").line(QJsonObject{{"id", "bolt"}}));
    // Empty means still running. The coroutines write here later, so they share ownership of the
    // strings.
    auto acme = std::make_shared<QString>();
    auto bolt = std::make_shared<QString>();
    // Captures nothing and takes its arguments by value, so that they live in the coroutine's own
    // frame for as long as it is suspended. Captures would belong to the lambda object instead.
    auto collect = [](QCoro::Task<QByteArray> task, std::shared_ptr<QString> into) -> QCoro::Task<> {
        try {
            *into = QString::fromUtf8(co_await std::move(task));
        } catch (const EngineError& e) {
            *into = e.userText();
        }
    };
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, and the result arrives in the shared string.
    collect(Engine::run({"start", "acme"}), acme);
    collect(Engine::run({"start", "bolt"}), bolt);
    ASSERT_TRUE(engine.waitForCalls({"start", "acme"}));
    ASSERT_TRUE(engine.waitForCalls({"start", "bolt"}));

    // Too young to be called stuck.
    EXPECT_EQ(EngineRuns::endStuckControls("acme"), 0);
    // Well past the 1500 ms of patience. A read would have been ended by now; a control command
    // goes on and merely becomes old enough to count as stuck.
    QTest::qWait(2500);
    EXPECT_TRUE(acme->isEmpty()) << "a control command is never timed out";
    // The result is the number of commands ended. Bolt's command is just as old but belongs to
    // another company, so the count is 1 and not 2.
    EXPECT_EQ(EngineRuns::endStuckControls("acme"), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !acme->isEmpty(); }, 10000));
    EXPECT_EQ(*acme, EngineRuns::endedSentence);

    EXPECT_TRUE(bolt->isEmpty());
    engine.release("go");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bolt->isEmpty(); }, 30000));
    // Ending acme's run must not touch this one: after its release bolt still delivers its whole
    // line.
    EXPECT_EQ(*bolt, "{\"id\":\"bolt\"}\n");
}

TEST_F(EngineLimits, AnAnswerWithoutEndIsCutOffAtTheCapWithMemoryBounded)
{
    // The flood has no end of its own, so the run can finish only by being cut off.
    engine.on({"status"}, FakeEngine::Reply().raw("[").flood(QByteArray(65536, '1') + ","));
    // Taken just before the run, so that only its growth is measured. The limit below is three
    // times the cap, divided by 1024 because the cap is in bytes and this figure in KiB.
    const qint64 before = residentKiB();
    EXPECT_EQ(outcome(Engine::run({"status"})), EngineRuns::tooLongSentence);
    // The cap and what the pipe held when it was reached, not gigabytes.
    EXPECT_LT(residentKiB() - before, 3 * EngineRuns::answerCap / 1024);
}

TEST_F(EngineLimits, AStreamedLineWithoutEndStopsTheRunAtTheCap)
{
    // One complete line comes first, then bytes without a line break, so the stream reader would
    // go on collecting a single line for ever.
    engine.on({"publish-live", "acme"}, FakeEngine::Reply()
                                            .line(QJsonObject{{"kind", "step"}, {"step", "push"}, {"state", "running"}})
                                            .flood(QByteArray(65536, 'x')));
    StreamRun run;
    awaitTask(run.run({"publish-live", "acme"}), 60000);
    EXPECT_FALSE(run.running());
    // Cut off means finished without success: done holds false and is not left empty. The step
    // read before the flood is kept.
    EXPECT_EQ(run.done(), std::optional<bool>(false));
    EXPECT_EQ(run.reason(), std::optional<QString>(EngineRuns::tooLongSentence));
    ASSERT_EQ(run.steps().size(), 1u);
}

TEST_F(EngineLimits, ARunThatEndsWithoutAnAnswerSaysHowItEnded)
{
    // Two things decide the outcome: whether anything was printed, and how the run ended. Only
    // silence together with a signal or a non-zero status is a failure; silence with a normal end
    // is an empty answer.
    engine.on({"crashes"}, FakeEngine::Reply().crash());
    engine.on({"fails"}, FakeEngine::Reply().exit(3));
    engine.on({"garbage"}, FakeEngine::Reply::bytes("not json").exit(1));
    engine.on({"quiet"}, FakeEngine::Reply::nothing());

    EXPECT_EQ(outcome(Engine::run({"crashes"})), QStringLiteral("The engine ended without an answer (signal %1).").arg(SIGKILL));
    EXPECT_EQ(outcome(Engine::run({"fails"})), "The engine ended without an answer (exit status 3).");
    // Something written is an answer, read as it is, whatever the exit status.
    EXPECT_EQ(outcome(Engine::run({"garbage"})), "answer: not json");
    EXPECT_EQ(outcome(Engine::run({"quiet"})), "answer: ");

    // A missing engine script: Node.js itself fails and prints only to standard error.
    qputenv("QUORVANE_ENGINE", "/nonexistent/quorvane/bin.js");
    EXPECT_EQ(outcome(Engine::run({"status"})), "The engine ended without an answer (exit status 1).");
}

TEST_F(EngineLimits, EndingTheReadsAtQuitLeavesControlCommandsRunning)
{
    engine.on({"status"}, FakeEngine::Reply().waitFor("never"));
    engine.on({"stop", "acme"}, FakeEngine::Reply().waitFor("go").line(QJsonObject{{"id", "acme"}}));
    // Replaces the 1.5 seconds from SetUp, so that the read cannot run out of patience by itself
    // and only endReads can be what ends it.
    EngineRuns::setPatience(60s);
    auto read = std::make_shared<QString>();
    auto stop = std::make_shared<QString>();
    auto collect = [](QCoro::Task<QByteArray> task, std::shared_ptr<QString> into) -> QCoro::Task<> {
        try {
            *into = QString::fromUtf8(co_await std::move(task));
        } catch (const EngineError& e) {
            *into = e.userText();
        }
    };
    collect(Engine::run({"status"}), read);
    collect(Engine::run({"stop", "acme"}), stop);
    ASSERT_TRUE(engine.waitForCalls({"status"}));
    ASSERT_TRUE(engine.waitForCalls({"stop", "acme"}));

    EngineRuns::endReads();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !read->isEmpty(); }, 10000));
    // Checked at once, without a wait: by the time the caller has its result, the read's process
    // must be gone. The stop command's process must still be there.
    EXPECT_TRUE(processGone(engine.callsOf({"status"})[0].pid));
    EXPECT_FALSE(processGone(engine.callsOf({"stop", "acme"})[0].pid));
    engine.release("go");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stop->isEmpty(); }, 30000));
    EXPECT_EQ(*stop, "{\"id\":\"acme\"}\n");
}
