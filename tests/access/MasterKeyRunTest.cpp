#include "MasterKey.h"
#include "ToolPaths.h"
#include "Watchdog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
MasterKey::Result sh(const QString& script, std::optional<QString> in = std::nullopt, MasterKey::Environment env = {})
{
    return awaitWithWatchdog(MasterKey::run("/bin/sh", {"-c", script}, std::move(in), std::move(env)));
}
}

TEST(MasterKeyRun, ExitStatusAndOutputAsWritten)
{
    struct Case {
        const char* script;
        int code;
        QString out;
    } cases[] = {
        {"exit 0", 0, ""},
        {"exit 7", 7, ""},
        {"printf 'one\\n  two  \\n'", 0, "one\n  two  \n"},
        // Standard error lands in the same text, in the order written.
        {"echo out1; echo err1 >&2; echo out2; echo err2 >&2; exit 3", 3, "out1\nerr1\nout2\nerr2\n"},
        {"printf 'caf\\303\\251 \\342\\200\\231'", 0, "café ’"},
        // Not UTF-8: empty text, the real status.
        {"printf 'ok \\377'; exit 4", 4, ""},
        {"printf 'cut \\342\\202'", 0, ""},
        {"kill -9 $$", 9, ""},
    };
    for (const Case& c : cases) {
        const MasterKey::Result r = sh(c.script);
        EXPECT_EQ(r.code, c.code) << c.script;
        EXPECT_EQ(r.out, c.out) << c.script;
    }
}

TEST(MasterKeyRun, LaunchFailureIsStatusOneWithTheSystemsReason)
{
    const MasterKey::Result missing = awaitWithWatchdog(MasterKey::run("/nonexistent/tool", {"--x"}));
    EXPECT_EQ(missing.code, 1);
    EXPECT_TRUE(missing.out.contains("No such file or directory")) << missing.out.toStdString();

    const MasterKey::Result folder = awaitWithWatchdog(MasterKey::run(QDir::tempPath(), {}));
    EXPECT_EQ(folder.code, 1);
    EXPECT_FALSE(folder.out.isEmpty());

    QTemporaryDir dir;
    const MasterKey::Result badFolder = awaitWithWatchdog(MasterKey::run("/bin/true", {}, dir.path() + "/gone"));
    EXPECT_EQ(badFolder.code, 1);
    EXPECT_FALSE(badFolder.out.isEmpty());
}

TEST(MasterKeyRun, ArgumentsReachTheToolUnsplitAndUnexpanded)
{
    const QStringList args = {"-c", "for a in \"$@\"; do printf '[%s]' \"$a\"; done", "sh", "two words", "", "$HOME",
                              "a;b", "*", "'q'"};
    const MasterKey::Result r = awaitWithWatchdog(MasterKey::run("/bin/sh", args));
    EXPECT_EQ(r.out, "[two words][][$HOME][a;b][*]['q']");
}

TEST(MasterKeyRun, ExtraEnvironmentWinsOverInherited)
{
    qputenv("QV_INHERITED", "from parent");
    qputenv("QV_REPLACED", "old");
    const MasterKey::Result plain = sh("printf '%s|%s' \"$QV_INHERITED\" \"$QV_REPLACED\"");
    EXPECT_EQ(plain.out, "from parent|old");

    const MasterKey::Result extra = sh("printf '%s|%s|%s' \"$QV_INHERITED\" \"$QV_REPLACED\" \"$QV_NEW\"", std::nullopt,
                                       {{"QV_REPLACED", "new"}, {"QV_NEW", "added"}});
    EXPECT_EQ(extra.out, "from parent|new|added");
    qunsetenv("QV_INHERITED");
    qunsetenv("QV_REPLACED");
}

TEST(MasterKeyRun, WorkingFolderIsUsedWhenGiven)
{
    QTemporaryDir dir;
    const MasterKey::Result inFolder = sh("pwd -P", dir.path());
    EXPECT_EQ(inFolder.out.trimmed(), QDir(dir.path()).canonicalPath());
    const MasterKey::Result here = sh("pwd -P");
    EXPECT_EQ(here.out.trimmed(), QDir::current().canonicalPath());
}

TEST(MasterKeyRun, InputIsAtEndOfFileAtOnce)
{
    const MasterKey::Result r = sh("if read answer; then echo \"got $answer\"; else echo eof; fi; cat; echo done");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "eof\ndone\n");
}

TEST(MasterKeyRun, OutputLargerThanAPipeIsReadWhole)
{
    const MasterKey::Result r = sh("head -c 3000000 /dev/zero | tr '\\0' x; echo; echo end >&2");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.size(), 3000000 + 5);
    EXPECT_TRUE(r.out.endsWith("x\nend\n"));
}

TEST(MasterKeyRun, EventLoopKeepsTurningWhileAToolRuns)
{
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    const MasterKey::Result r = sh("sleep 0.4; echo slept");
    timer.stop();
    EXPECT_EQ(r.out, "slept\n");
    EXPECT_GE(ticks, 10);
}

namespace {
QCoro::Task<QStringList> runMany(int count)
{
    std::vector<QCoro::Task<MasterKey::Result>> runs;
    for (int i = 0; i < count; ++i)
        runs.push_back(MasterKey::run("/bin/sh", {"-c", "sleep 0.3; printf '%s' \"$QV_N\"", "sh"}, std::nullopt,
                                      {{"QV_N", QString::number(i)}}));
    QStringList outs;
    for (auto& run : runs) {
        MasterKey::Result r = co_await std::move(run);
        outs << r.out;
    }
    co_return outs;
}
}

TEST(MasterKeyRun, RunsSideBySideWithoutSharingAnything)
{
    QElapsedTimer clock;
    clock.start();
    const QStringList outs = awaitWithWatchdog(runMany(16));
    QStringList expected;
    for (int i = 0; i < 16; ++i)
        expected << QString::number(i);
    EXPECT_EQ(outs, expected);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST(MasterKeyRun, BlockingFormGivesTheSameResult)
{
    const MasterKey::Result r = MasterKey::runNow("/bin/sh", {"-c", "echo a; echo b >&2; exit 5"}, std::nullopt,
                                                  {{"QV_X", "y"}});
    EXPECT_EQ(r.code, 5);
    EXPECT_EQ(r.out, "a\nb\n");
    EXPECT_EQ(MasterKey::runNow("/nonexistent/tool", {}).code, 1);
}

TEST(MasterKeyNames, FollowTheHomeFolderAtEachUse)
{
    const QByteArray home = qgetenv("HOME");
    EXPECT_EQ(MasterKey::folder(), QString::fromLocal8Bit(home) + "/.ssh/quorvane");
    EXPECT_EQ(MasterKey::handle(), MasterKey::folder() + "/master");
    EXPECT_EQ(MasterKey::publicFile(), MasterKey::folder() + "/master.pub");
    EXPECT_EQ(MasterKey::recoveryFile(), MasterKey::folder() + "/recovery.pub");
    EXPECT_EQ(MasterKey::label, "Quorvane Master");
    // The key store's library in this program's tree: build/bin → build/lib/quorvane.
    EXPECT_EQ(MasterKey::provider,
              QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../lib/quorvane/quorvane-sk-provider.so"));
    EXPECT_TRUE(QFileInfo(MasterKey::provider).isFile());
    EXPECT_EQ(ToolPaths::scAuthDefault(), QCoreApplication::applicationDirPath() + "/quorvane-sc-auth");
    EXPECT_TRUE(QFileInfo(ToolPaths::scAuth()).isExecutable());

    qputenv("HOME", "/elsewhere/home");
    EXPECT_EQ(MasterKey::folder(), "/elsewhere/home/.ssh/quorvane");
    qputenv("HOME", home);
}

TEST(MasterKeyFailure, CarriesItsSentenceUnchanged)
{
    const MasterKey::Failure f(QStringLiteral("The gate did not take it."));
    EXPECT_EQ(f.userText(), "The gate did not take it.");
    ASSERT_TRUE(f.errorDescription().has_value());
    const MasterKey::Failure empty(std::nullopt);
    EXPECT_EQ(empty.userText(), "");
    EXPECT_FALSE(empty.errorDescription().has_value());
}
