/*
 * Checks the hand-off between copies of the program on two levels: SingleInstance objects that
 * share a socket path inside this process, and real child processes that share a runtime folder.
 * One copy listens, a later one connects and hands over, and the listener answers with
 * showRequested. Where both ends live in this process, the listener needs the event loop to run,
 * which the spy and waitFor() do. The Application tests build QuorvaneApp directly and follow its
 * windows and its choice to quit or stay when the last one closes.
 */
#include "ShellTestKit.h"

#include "LauncherWindow.h"
#include "MenuBarStatus.h"
#include "QuorvaneApp.h"
#include "SceneWindow.h"
#include "SettingsView.h"
#include "SingleInstance.h"

#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ShellTestKit;

class OneCopy : public ShellTest {
protected:
    QTemporaryDir folder;
    QString path() const { return folder.path() + "/quorvane-test"; }
};

TEST_F(OneCopy, ALaterStartHandsShowToTheRunningCopy)
{
    SingleInstance running(path());
    ASSERT_TRUE(running.listen());
    QSignalSpy shown(&running, &SingleInstance::showRequested);

    SingleInstance later(path());
    EXPECT_TRUE(later.handOff());
    // QSignalSpy::wait() counts only signals that arrive while it waits, so the request has to be
    // still unannounced when handOff() returns.
    EXPECT_TRUE(shown.wait(5000));
    EXPECT_EQ(shown.count(), 1);
}

TEST_F(OneCopy, WithNoCopyRunningNobodyTakesTheHandOffAndALeftSocketIsCleared)
{
    EXPECT_FALSE(SingleInstance(path()).handOff(500));
    {
        // A copy that ended without closing its socket leaves the file behind.
        SingleInstance ended(path());
        ASSERT_TRUE(ended.listen());
    }
    // The object above may have removed its socket file as it went. A plain file then takes its
    // place, so next.listen() finds something in its way in both cases.
    QFile stale(path());
    if (!stale.exists()) {
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.close();
    }
    SingleInstance next(path());
    EXPECT_TRUE(next.listen());
    EXPECT_TRUE(SingleInstance(path()).handOff());
}

// A listener another user put at the path first is not taken for the running copy.
TEST_F(OneCopy, AListenerOfAnotherUserIsToldNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a listener of another user needs root to start";
    char open[] = "/tmp/qv.XXXXXX";
    ASSERT_NE(::mkdtemp(open), nullptr);
    // mkdtemp() has put the real name into the array and made the folder for its owner alone. The
    // child gives up root before it binds, so it needs write access here.
    ASSERT_EQ(::chmod(open, 0777), 0);
    const std::string socketPath = std::string(open) + "/q";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);

    const pid_t other = ::fork();
    if (other == 0) {
        const uid_t nobody = 65534;
        // The groups go first and the user last: once the user ID is no longer root, the process
        // may not change its groups any more.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0
            || ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(2);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path is 16 bytes long, well within sun_path, and the zeroed structure supplies the
        // terminator that this copy leaves out.
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            || ::chmod(socketPath.c_str(), 0777) != 0 || ::listen(fd, 1) != 0)
            ::_exit(2);
        (void)::write(ready[1], "r", 1);
        const int client = ::accept(fd, nullptr, nullptr);
        pollfd wait{client, POLLIN, 0};
        char word[16];
        // A read of 0 means the other side closed without sending a byte, the one outcome that
        // exits with 0. Received bytes, or 5 seconds of silence on an open connection, exit with
        // 1; a setup that failed has already exited with 2.
        const ssize_t got = ::poll(&wait, 1, 5000) == 1 ? ::read(client, word, sizeof word) : -1;
        ::_exit(got == 0 ? 0 : 1);
    }
    ::close(ready[1]);
    // The parent has closed its own write end, so a child that dies before it is ready makes this
    // read return 0 instead of blocking for good.
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1) << "the other user's listener did not start";
    ::close(ready[0]);

    EXPECT_FALSE(SingleInstance(QString::fromStdString(socketPath)).handOff(2000));
    int status = 0;
    ::waitpid(other, &status, 0);
    // WIFEXITED comes first because the exit status means something only for a child that ended by
    // itself, not for one killed by a signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user's listener heard something";
    std::filesystem::remove_all(open);
}

TEST_F(OneCopy, TheSocketIsTheUsersOwnInTheRuntimeFolder)
{
    const QString socket = SingleInstance::defaultPath();
    EXPECT_TRUE(socket.endsWith("/quorvane-" + QString::number(getuid())));
    EXPECT_FALSE(socket.startsWith(QDir::homePath() + "/Quorvane"));
}

// The program itself: a second start shows the first copy's window and ends with status 0.
TEST_F(OneCopy, ASecondStartOfTheProgramEndsAtOnce)
{
    engine.on({"status"}, statusReply({}));
    QTemporaryDir runtime;
    // These three flags make mode 0700, which the XDG rules ask of a runtime folder.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(QUORVANE_PROGRAM, {});
    ASSERT_TRUE(first.waitForStarted());
    const QString socket = runtime.path() + "/quorvane-" + QString::number(getuid());
    // The second start waits for this socket, which settles the roles: the first copy is the one
    // that listens.
    ASSERT_TRUE(waitFor([&] { return QFile::exists(socket); }, 15000));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(QUORVANE_PROGRAM, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // Handing over must leave the first copy alive, so it is checked before the test itself ends
    // it.
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(5000))
        first.kill();
    // After a kill this waits for the process to end, so that the QProcess is not destroyed with
    // its child still running.
    first.waitForFinished();
}

class Application : public ShellTest {};

TEST_F(Application, OpensTheMainWindowAtStartAndTheOthersById)
{
    engine.on({"status"}, statusReply({}));
    QuorvaneApp app(false);
    app.start();
    auto* main = qobject_cast<LauncherWindow*>(app.window(QuorvaneApp::mainId));
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(&main->store(), &app.store());
    // No tray on this desktop: the main window must not be closed into nothing.
    ASSERT_NE(app.menuBar(), nullptr);
    EXPECT_FALSE(app.menuBar()->trayAvailable());
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

    struct Scene {
        QString id;
        QString title;
    };
    for (const Scene& scene : std::vector<Scene>{{"setup", "Set Up Quorvane"}, {"workbench", "Quorvane"}}) {
        QWidget* shown = app.openWindow(scene.id);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(shown->windowTitle(), scene.title);
        // Asking for a window that is already open gives back the same widget, not a second one.
        EXPECT_EQ(app.openWindow(scene.id), shown);
    }
    EXPECT_EQ(app.window("workbench")->size(), QSize(1080, 720));
    auto* settings = qobject_cast<SceneWindow*>(app.openWindow(QuorvaneApp::settingsId));
    ASSERT_NE(settings, nullptr);
    auto* settingsView = qobject_cast<SettingsView*>(settings->content());
    ASSERT_NE(settingsView, nullptr);
    // Only the first two labels are compared, so tabs added after them do not break this test.
    EXPECT_EQ(settingsView->tabLabels().mid(0, 2), (QStringList{"General", "Companies"}));

    // The login question of the first start comes after the main window.
    EXPECT_TRUE(waitFor([] { return !shownBoxes().empty(); }, 3000));
}

// A tray may come up after the program (a panel that starts later at login) or go away: closing
// the last window asks whether one is there at that moment, not at start.
TEST_F(Application, ClosingAWindowAsksWhetherATrayIsThereNow)
{
    engine.on({"status"}, statusReply({}));
    // Counts the first start's login question as answered; the test above sees its box come up
    // when it is not.
    LoginStartup::setAnswered(true);
    QuorvaneApp app(false);
    app.start();
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());

    bool trayUp = true;
    // The check captures trayUp by reference, so changing the variable below changes the answer
    // without setting a new check.
    app.setTrayCheck([&] { return trayUp; });
    QPointer<QWidget> main = app.window(QuorvaneApp::mainId);
    ASSERT_TRUE(main);
    main->close();
    // No event loop runs between close() and this line, so the flag has to be set during the close
    // itself.
    EXPECT_FALSE(QApplication::quitOnLastWindowClosed());

    trayUp = false;
    main = app.openWindow(QuorvaneApp::mainId);
    ASSERT_TRUE(main);
    main->close();
    EXPECT_TRUE(QApplication::quitOnLastWindowClosed());
}

TEST_F(Application, AClosedMainWindowOpensAgainFresh)
{
    engine.on({"status"}, statusReply({}));
    LoginStartup::setAnswered(true);
    QuorvaneApp app(false);
    app.start();
    QPointer<QWidget> first = app.window(QuorvaneApp::mainId);
    ASSERT_TRUE(first);
    first->close();
    // The pointer turns null only when the window is destroyed, not when it is merely hidden, and
    // a deferred deletion needs the event loop that waitFor() runs.
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_EQ(app.window(QuorvaneApp::mainId), nullptr);

    QWidget* again = app.openWindow(QuorvaneApp::mainId);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isVisible());
}

// Two copies started at once: the lock lets exactly one listen; the other hands over.
TEST_F(OneCopy, OnlyOneOfTwoCopiesStartedTogetherListens)
{
    SingleInstance first(path());
    SingleInstance second(path());
    ASSERT_TRUE(first.listen());
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(second.listening());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    // Failing to listen does not use the object up: the same copy can still hand over to the one
    // that won.
    EXPECT_TRUE(second.handOff());
    EXPECT_TRUE(shown.wait(5000));
}

TEST_F(OneCopy, ALaterStartMayNotFloodLingerOrCrowdTheRunningCopy)
{
    SingleInstance running(path());
    ASSERT_TRUE(running.listen());
    QSignalSpy shown(&running, &SingleInstance::showRequested);

    // A megabyte without a line end is cut off long before it is all read.
    QLocalSocket flood;
    flood.connectToServer(path());
    ASSERT_TRUE(flood.waitForConnected(5000));
    // write() only queues the bytes. They leave while waitFor() runs the event loop, which also
    // serves the listener in this same thread.
    flood.write(QByteArray(1 << 20, 'x'));
    EXPECT_TRUE(waitFor([&] { return flood.state() == QLocalSocket::UnconnectedState; }, 10000));

    // Connections that say nothing are ended after a few seconds, and only so many may wait.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Eight more connections than may wait, so at least eight have to be closed for the cap alone.
    for (int i = 0; i < SingleInstance::maxConnections + 8; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(path());
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    auto ended = [&] {
        return std::count_if(idle.begin(), idle.end(),
            [](const auto& s) { return s->state() == QLocalSocket::UnconnectedState; });
    };
    EXPECT_TRUE(waitFor([&] { return ended() >= 8; }, 2000)) << "beyond the cap, a connection is closed at once";
    // The connections within the cap get the full idle time, with 5 seconds to spare for a slow
    // machine.
    EXPECT_TRUE(waitFor([&] { return ended() == long(idle.size()); }, SingleInstance::idleMilliseconds + 5000));

    // The running copy still hears a real later start.
    EXPECT_TRUE(SingleInstance(path()).handOff());
    EXPECT_TRUE(shown.wait(5000));
    // A count of one also shows that neither the flood nor the silent connections were taken for a
    // request.
    EXPECT_EQ(shown.count(), 1);
}

// The program itself, started twice at the same moment, a few times over: one copy runs on.
TEST_F(OneCopy, TheProgramStartedTwiceAtOnceRunsOnce)
{
    engine.on({"status"}, statusReply({}));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // A new folder for each round, so nothing left by the round before can decide which copy
        // wins.
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QProcess a, b;
        a.setProcessEnvironment(env);
        b.setProcessEnvironment(env);
        a.start(QUORVANE_PROGRAM, {});
        b.start(QUORVANE_PROGRAM, {});
        ASSERT_TRUE(a.waitForStarted() && b.waitForStarted());
        // One of them ends by itself, with status 0, having handed over.
        EXPECT_TRUE(waitFor([&] { return a.state() == QProcess::NotRunning || b.state() == QProcess::NotRunning; }, 30000));
        // Gives the other copy time to end as well, if it is going to. Had both ended, a would be
        // taken as the ended one, and the check that b still runs would fail.
        QTest::qWait(500);
        QProcess& ended = a.state() == QProcess::NotRunning ? a : b;
        QProcess& runs = &ended == &a ? b : a;
        EXPECT_EQ(runs.state(), QProcess::Running);
        EXPECT_EQ(ended.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(ended.exitCode(), 0);
        runs.terminate();
        if (!runs.waitForFinished(10000))
            runs.kill();
        runs.waitForFinished();
    }
}
