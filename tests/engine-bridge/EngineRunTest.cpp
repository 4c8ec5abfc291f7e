// The runner against real processes: the stand-in engine started through the real Engine path.
#include "AwaitTask.h"
#include "Engine.h"
#include "EngineLocation.h"
#include "FakeEngine.h"
#include "TestHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// Where this program's own standard input leads, read from Linux's /proc. The tests below expect
// the engine to share it only when this is not empty.
QString ownInput()
{
    return QFileInfo(QStringLiteral("/proc/self/fd/0")).symLinkTarget();
}

} // namespace

TEST(EngineRun, PassesEachWordAsOneArgumentWithoutAShell)
{
    FakeEngine engine;
    // A shell would split, run or strip these words: the blank, the $(…), the semicolon and the
    // quotes each mean something to it. The empty word at the end must also arrive as an argument
    // of its own.
    const QStringList words{"start", "acme co", "--fresh", "$(touch /tmp/x)", "a;b", "'q'", ""};
    engine.on(words, FakeEngine::Reply::bytes("ok"));

    EXPECT_EQ(awaitTask(Engine::run(words)), QByteArray("ok"));

    const auto calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].words, words);
    EXPECT_EQ(calls[0].script, FakeEngine::script());
}

TEST(EngineRun, RunsInTheHomeFolderWithTheLaunchersEnvironmentAndTheNinePartPath)
{
    FakeEngine engine;
    engine.on({"status"}, FakeEngine::Reply::bytes("{}"));
    qputenv("QUORVANE_TEST_MARK", "kept");
    // Kept as one text. It forms the ninth part of the engine's PATH, however many folders it
    // holds.
    const QString launcherPath = qEnvironmentVariable("PATH");

    awaitTask(Engine::run({"status"}));
    qunsetenv("QUORVANE_TEST_MARK");

    const auto calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u);
    const FakeEngine::Call& call = calls[0];
    // Both sides are resolved first, as the same folder can be reached by different paths when
    // links are involved.
    EXPECT_EQ(QFileInfo(call.cwd).canonicalFilePath(), QFileInfo(TestHome::path()).canonicalFilePath());
    EXPECT_EQ(call.env.value("QUORVANE_TEST_MARK"), "kept");
    EXPECT_EQ(call.env.value("HOME"), TestHome::path());
    const QString home = TestHome::path();
    const QStringList expected{QFileInfo(FakeEngine::node()).absolutePath(), "/opt/homebrew/bin", "/usr/local/bin",
        home + "/.local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin", launcherPath};
    EXPECT_EQ(call.env.value("PATH"), expected.join(':'));
    EXPECT_EQ(QFileInfo(call.node).canonicalFilePath(), QFileInfo(FakeEngine::node()).canonicalFilePath());
}

TEST(EngineRun, StandardInputIsAPipeOnlyWhenInputIsGiven)
{
    FakeEngine engine;
    engine.on({"plain"}, FakeEngine::Reply::bytes("1"));
    engine.on({"given"}, FakeEngine::Reply::bytes("2"));
    engine.on({"empty"}, FakeEngine::Reply::bytes("3"));
    const QByteArray input = R"({"token":"t","accountId":"a"})";

    awaitTask(Engine::run({"plain"}));
    awaitTask(Engine::run({"given"}, input));
    // Passing an empty byte array is not the same as passing nothing: the engine still gets a
    // pipe, and finds it at its end.
    awaitTask(Engine::run({"empty"}, QByteArray()));

    const auto plain = engine.callsOf({"plain"});
    const auto given = engine.callsOf({"given"});
    const auto empty = engine.callsOf({"empty"});
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(given.size(), 1u);
    ASSERT_EQ(empty.size(), 1u);
    // Without input the engine shares the launcher's own standard input.
    if (!ownInput().isEmpty()) {
        EXPECT_TRUE(plain[0].inputInherited);
    }
    // The recorded input is optional: no value means that no input was handed over, while an empty
    // value below means a pipe without bytes.
    EXPECT_FALSE(plain[0].input.has_value());
    EXPECT_FALSE(given[0].inputInherited);
    EXPECT_EQ(given[0].input, input);
    // Empty input counts: a pipe that is at its end at once.
    EXPECT_FALSE(empty[0].inputInherited);
    EXPECT_EQ(empty[0].input, QByteArray());
}

TEST(EngineRun, LargeInputAndOutputPassWhole)
{
    FakeEngine engine;
    // Three MiB out and two MiB in are far more than a pipe holds. The runner has to read and
    // write while the process runs; if it finished one direction first, both sides could end up
    // waiting for each other.
    QByteArray big(3 * 1024 * 1024, 'x');
    engine.on({"echo"}, FakeEngine::Reply::bytes(big));
    const QByteArray input(2 * 1024 * 1024, 'y');

    EXPECT_EQ(awaitTask(Engine::run({"echo"}, input)).size(), big.size());
    const auto calls = engine.callsOf({"echo"});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].input, input);
}

TEST(EngineRun, StandardErrorNeverReachesTheAnswer)
{
    FakeEngine engine;
    // The warning goes to standard error. Mixed into the answer, it would make the JSON
    // unreadable.
    engine.on({"noisy"}, FakeEngine::Reply::bytes("{\"ok\":true}").stderrText("warning: something\n"));
    EXPECT_EQ(awaitTask(Engine::run({"noisy"})), QByteArray("{\"ok\":true}"));
}

TEST(EngineRun, TheAnswerIsWhatWasPrintedWhateverTheExitStatus)
{
    FakeEngine engine;
    // The runner passes on the bytes as they are, after exit status 3 as well as after a crash
    // that cut the text short. Whether they make sense is decided later, in decoding.
    engine.on({"fails"}, FakeEngine::Reply::bytes("[1,2]").exit(3));
    engine.on({"killed"}, FakeEngine::Reply::bytes("{\"v\":").crash());
    EXPECT_EQ(awaitTask(Engine::run({"fails"})), QByteArray("[1,2]"));
    EXPECT_EQ(awaitTask(Engine::run({"killed"})), QByteArray("{\"v\":"));
}

TEST(EngineRun, ALaunchFailureIsReportedAtOnceWithTheSystemsReason)
{
    FakeEngine engine;
    qputenv("QUORVANE_NODE", "/nonexistent/quorvane/node");
    QElapsedTimer clock;
    clock.start();
    try {
        awaitTask(Engine::run({"status"}), 5000);
        FAIL() << "expected a launch failure";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.userText().startsWith("Quorvane cannot start its engine: ")) << e.what();
        // Longer than the prefix, so a reason really follows it.
        EXPECT_GT(e.userText().size(), EngineError::launchPrefix.size());
        // The reason is for the user: the name of the system call that failed does not belong in
        // it.
        EXPECT_FALSE(e.userText().contains("execvp")) << e.what();
    }
    // The failure has to come from the launch itself, well before the five seconds given to the
    // wait.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(engine.calls().empty());

    // Engine::start returns the process directly and not a task, so its failure is thrown by the
    // call itself, with the same prefix.
    try {
        (void)Engine::start({"publish-live", "acme"});
        FAIL() << "expected a launch failure";
    } catch (const EngineError& e) {
        EXPECT_TRUE(e.userText().startsWith(EngineError::launchPrefix));
    }
}

TEST(EngineRun, WritingToAnEngineThatAlreadyExitedDoesNotEndTheProgram)
{
    FakeEngine engine;
    // The engine answers and leaves without reading its input. Writing to a pipe that nobody reads
    // any more raises SIGPIPE, which by default ends the writing program, here the test itself.
    engine.on({"gone"}, FakeEngine::Reply::bytes("{\"ok\":true}").ignoreInput());
    // Far more than a pipe holds, so the write meets a closed pipe.
    const QByteArray input(8 * 1024 * 1024, 'z');
    // Just when the write meets the closed pipe depends on timing, and each run is another chance
    // for it. The answer must come through whole each time.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(awaitTask(Engine::run({"gone"}, input)), QByteArray("{\"ok\":true}"));
}

TEST(EngineRun, ManyCommandsRunAtOnceWithoutBlockingTheEventLoop)
{
    FakeEngine engine;
    engine.on({"slow"}, FakeEngine::Reply().waitFor("go").raw("done"));
    engine.on({"quick"}, FakeEngine::Reply::bytes("quick"));

    // Each run starts as soon as it is called, so all six are under way before the first is
    // awaited.
    std::vector<QCoro::Task<QByteArray>> slow;
    for (int i = 0; i < 6; ++i)
        slow.push_back(Engine::run({"slow"}));
    int ticks = 0;
    // Ticks only while the event loop turns, so a count above zero shows that waiting for the
    // engine did not block it.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);

    // All six must have reached their hanging point first, or the quick command would prove
    // nothing.
    ASSERT_TRUE(engine.waitForCalls({"slow"}, 6));
    // A quick command finishes while six others still hang.
    EXPECT_EQ(awaitTask(Engine::run({"quick"})), QByteArray("quick"));
    EXPECT_GT(ticks, 0);
    engine.release("go");
    // A task can only be moved, and each gives its result once.
    for (auto& task : slow)
        EXPECT_EQ(awaitTask(std::move(task)), QByteArray("done"));
}

TEST(EngineRun, TheEngineScriptComesFromQuorvaneEngine)
{
    FakeEngine engine;
    // A copy of the stand-in outside the resources: the path handed to Node.js is that value.
    const QString copy = engine.folder() + "/elsewhere/bin.js";
    QDir().mkpath(QFileInfo(copy).path());
    // QFile::copy does not create the target's folder, hence the step before it. The copy has to
    // be real, because the engine is run from it.
    ASSERT_TRUE(QFile::copy(FakeEngine::script(), copy));
    qputenv("QUORVANE_ENGINE", copy.toLocal8Bit());
    engine.on({"status"}, FakeEngine::Reply::bytes("1"));

    awaitTask(Engine::run({"status"}));
    const auto calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].script, copy);
    EXPECT_EQ(QFileInfo(calls[0].node).canonicalFilePath(), QFileInfo(FakeEngine::node()).canonicalFilePath());
}

TEST(EngineRun, WithoutAnyNodeTheSystemsEnvRunsTheScript)
{
    // Asks with an empty environment, so that QUORVANE_NODE cannot hide what the search itself
    // would find. Any result but env means that this machine has a Node.js where the search looks,
    // and the case cannot be shown.
    if (EngineLocation::findNode(EngineLocation::resources(), QProcessEnvironment(), TestHome::path()) !=
        "/usr/bin/env")
        GTEST_SKIP() << "a Node.js is installed at a well-known place here";
    FakeEngine engine;
    // With the variable gone, the search has to go through all its places before it ends at env.
    qunsetenv("QUORVANE_NODE");
    engine.on({"status"}, FakeEngine::Reply::bytes("via env"));
    EXPECT_EQ(EngineLocation::node(), "/usr/bin/env");
    EXPECT_EQ(awaitTask(Engine::run({"status"})), QByteArray("via env"));
    const auto calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].env.value("PATH").startsWith("/usr/bin:"));
}

// The build's own resources name a Node.js, so the test above skips here; the end of that search,
// env running the script named first, is the same run with env named directly.
TEST(EngineRun, TheSystemsEnvRunsTheScriptNamedFirst)
{
    FakeEngine engine;
    qputenv("QUORVANE_NODE", "/usr/bin/env");
    engine.on({"status"}, FakeEngine::Reply::bytes("via env"));
    EXPECT_EQ(awaitTask(Engine::run({"status"})), QByteArray("via env"));
    const auto calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].script, FakeEngine::script());
    // Only the command's own words are recorded: starting through env adds nothing to what the
    // engine sees.
    EXPECT_EQ(calls[0].words, QStringList{"status"});
    EXPECT_TRUE(calls[0].env.value("PATH").startsWith("/usr/bin:"));
}

TEST(EngineStart, GivesTheRunningProcessAndItsOutputAtOnce)
{
    FakeEngine engine;
    // Prints one line and then stays alive until "end" is released, so the line can be read while
    // the process is still running.
    engine.on({"get-live", "acme"}, FakeEngine::Reply().line(QJsonObject{{"kind", "step"}}).waitFor("end"));
    // The caller owns the process. Destroying a QProcess that still runs kills it, so this pointer
    // has to live until the run is over.
    std::unique_ptr<QProcess> process = Engine::start({"get-live", "acme"});
    ASSERT_TRUE(process);
    EXPECT_EQ(process->state(), QProcess::Running);
    // Output arrives through the event loop, which this wait keeps turning.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process->canReadLine(); }, 30000));
    EXPECT_EQ(process->readLine(), QByteArray("{\"kind\":\"step\"}\n"));
    engine.release("end");
    ASSERT_TRUE(QTest::qWaitFor([&] { return process->state() == QProcess::NotRunning; }, 30000));
    const auto calls = engine.calls();
    ASSERT_EQ(calls.size(), 1u);
    if (!ownInput().isEmpty()) {
        EXPECT_TRUE(calls[0].inputInherited);
    }
}

// A home folder that is missing fails with the system's reason alone; without HOME the account's
// own home folder is the engine's working folder.
TEST(EngineRun, TheHomeFolderComesFromTheAccountWithoutHomeAndAMissingOneFailsPlainly)
{
    FakeEngine engine;
    engine.on({"status"}, FakeEngine::Reply::bytes("{}"));
    // Kept to be put back at the end, because the variable belongs to the whole test program and
    // later tests need the test home.
    const QByteArray home = qgetenv("HOME");

    qputenv("HOME", "/nonexistent/quorvane/home");
    try {
        awaitTask(Engine::run({"status"}), 30000);
        ADD_FAILURE() << "expected a launch failure";
    } catch (const EngineError& e) {
        // Compared in full: after the prefix comes the system's reason and nothing else, neither
        // the folder nor a system call.
        EXPECT_EQ(e.userText(), EngineError::launchPrefix + "No such file or directory");
    }

    const passwd* account = getpwuid(getuid());
    ASSERT_TRUE(account && account->pw_dir);
    // HOME set to nothing and HOME not set must give the same result, the home folder from the
    // account's entry.
    for (const char* value : std::initializer_list<const char*>{"", nullptr}) {
        if (value)
            qputenv("HOME", value);
        else
            qunsetenv("HOME");
        EXPECT_EQ(EngineLocation::home(), QString::fromLocal8Bit(account->pw_dir));
    }
    qputenv("HOME", home);
    EXPECT_EQ(EngineLocation::home(), QString::fromLocal8Bit(home));
}
