/*
 * Starts the real program as a child process, signals it while an engine read is stuck, and checks
 * that it ends with status 0 and takes its socket and that read with it. The signal goes out only
 * after the socket has been seen and the read found alive, so their later absence is down to the
 * quit.
 */
#include "ShellTestKit.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

#include <unistd.h>

using namespace ShellTestKit;

namespace {

bool processGone(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // A zombie counts as gone: it has ended, and its entry stays only until its parent reaps it.
    return !status.open(QIODevice::ReadOnly) || status.readAll().contains("State:\tZ");
}

class Quit : public ShellTest, public ::testing::WithParamInterface<int> {};

} // namespace

// A logout, a kill or Ctrl+C quit the program as its own Quit does: the single-instance socket is
// removed, and a read the engine never answers does not outlive it.
TEST_P(Quit, ASignalQuitsNormallyAndLeavesNoEngineRead)
{
    const int signal = GetParam();
    engine.on({"status"}, FakeEngine::Reply().waitFor("never"));
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess program;
    program.setProcessEnvironment(env);
    program.start(QUORVANE_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted());
    const QString socket = runtime.path() + "/quorvane-" + QString::number(getuid());
    ASSERT_TRUE(waitFor([&] { return QFile::exists(socket); }, 30000));
    ASSERT_TRUE(engine.waitForCalls({"status"}));
    const qint64 read = engine.callsOf({"status"}).front().pid;
    ASSERT_FALSE(processGone(read));

    ::kill(pid_t(program.processId()), signal);
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(socket));
    EXPECT_TRUE(waitFor([&] { return processGone(read); }, 10000));
}

// GoogleTest allows no spaces or punctuation in these names. With the usual English texts,
// "Terminated" and 15 give Term15, and the others become Inte2 and Hang1.
INSTANTIATE_TEST_SUITE_P(Signals, Quit, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
    [](const ::testing::TestParamInfo<int>& info) { return std::string(strsignal(info.param)).substr(0, 4) + std::to_string(info.param); });
