#include "FakeTerminal.h"
#include "PackageKitDevTools.h"
#include "PlatformFiles.h"
#include "OwnSessionBus.h"
#include "ProgramPath.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for the desktop's package installer on the private bus.
class InstallerStandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.PackageKit.Modify")
public:
    // One entry for each call, so its size also shows whether the installer was asked more than
    // once.
    QList<QStringList> asked;
    QString interaction;
    bool cancel = false;

public slots:
    // The parameter types form the D-Bus signature that the caller must match, so xid stays
    // although it is not used.
    void InstallPackageNames(uint xid, const QStringList& packages, const QString& mode)
    {
        Q_UNUSED(xid);
        asked << packages;
        interaction = mode;
        // An error reply sent here takes the place of the normal empty one.
        if (cancel)
            sendErrorReply(QStringLiteral("org.freedesktop.PackageKit.Modify.Cancelled"), QStringLiteral("Cancelled."));
    }
};

// A session bus of the test's own, without service activation, so no real installer starts.
class InstallerBus : public OwnBusTest {
protected:
    // These are the connection names that serve and tools use below.
    InstallerBus() : OwnBusTest(QStringLiteral("installer-bus"), {"tools-caller", "tools-installer"}) {}

    FakeTerminal terminal;

    // Registers the stand-in as the session installer.
    void serve(InstallerStandIn& standIn)
    {
        QDBusConnection installer = QDBusConnection::connectToBus(address, "tools-installer");
        ASSERT_TRUE(installer.isConnected());
        ASSERT_TRUE(installer.registerObject("/org/freedesktop/PackageKit", &standIn, QDBusConnection::ExportAllSlots));
        // The name is taken last: whoever can see the service will also find its object.
        ASSERT_TRUE(installer.registerService("org.freedesktop.PackageKit"));
    }

    PackageKitDevTools tools() { return PackageKitDevTools(QDBusConnection::connectToBus(address, "tools-caller"), &terminal); }
};

// The terminal's program says what to run and runs nothing as root itself.
void expectHandCommand(const FakeTerminal& terminal)
{
    // An ASSERT leaves only this function, but it keeps the lines below from reading an entry that
    // is not there.
    ASSERT_EQ(terminal.runs.size(), 1);
    EXPECT_EQ(terminal.runs[0].folder, QDir::homePath());
    const QStringList& command = terminal.runs[0].command;
    ASSERT_EQ(command.size(), 3);
    EXPECT_EQ(command[0], "sh");
    EXPECT_EQ(command[1], "-c");
    // The command sits in quotes as text for printf, so it is shown and not run.
    EXPECT_TRUE(command[2].contains("'sudo apt install git build-essential'")) << command[2].toStdString();
    EXPECT_TRUE(command[2].startsWith("printf ")) << command[2].toStdString();
}

TEST_F(InstallerBus, AsksTheSessionInstallerForGitAndTheCompilerTools)
{
    InstallerStandIn standIn;
    serve(standIn);
    PackageKitDevTools installer = tools();
    EXPECT_TRUE(installer.install());
    waitUntil([&] { return !standIn.asked.isEmpty(); });
    ASSERT_EQ(standIn.asked.size(), 1);
    EXPECT_EQ(standIn.asked[0], (QStringList{"git", "build-essential"}));
    EXPECT_TRUE(standIn.interaction.contains("show-confirm-install"));
    // The condition never holds, so this just runs the event loop for a while; a terminal opened
    // late would be noticed.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(terminal.runs.isEmpty());
}

TEST_F(InstallerBus, ACancelledInstallationIsTheInstallersToTellAndOpensNoTerminal)
{
    InstallerStandIn standIn;
    standIn.cancel = true;
    serve(standIn);
    PackageKitDevTools installer = tools();
    EXPECT_TRUE(installer.install());
    waitUntil([&] { return !standIn.asked.isEmpty(); });
    // The error reply comes after the request was recorded and needs time to reach the caller. A
    // cancel must not be taken for a missing installer, which would open the terminal.
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(terminal.runs.isEmpty());
}

TEST_F(InstallerBus, WithoutASessionInstallerTheTerminalShowsTheCommand)
{
    PackageKitDevTools installer = tools();
    EXPECT_TRUE(installer.install());
    // That no installer is there is learned only from the bus's answer, so the terminal opens
    // after install has returned.
    waitUntil([&] { return !terminal.runs.isEmpty(); });
    expectHandCommand(terminal);
}

TEST(PackageKitDevTools, WithoutABusTheTerminalShowsTheCommandAtOnce)
{
    const QString folder = PlatformFiles::freshFolder("no-installer-bus");
    FakeTerminal terminal;
    {
        // Nothing listens at this path, so the connection is never established.
        const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + folder + "/no-socket", "tools-none");
        PackageKitDevTools installer(none, &terminal);
        EXPECT_TRUE(installer.install());
    }
    // Qt keeps a named connection until it is told to drop it, even after the last object that
    // uses it is gone.
    QDBusConnection::disconnectFromBus("tools-none");
    // There is no wait before this: without a bus the terminal must have been opened by the time
    // install returns.
    expectHandCommand(terminal);
}

TEST(PackageKitDevTools, TheShownProgramPrintsTheCommandAndLeavesTheUserAtAShell)
{
    // Run as the terminal would, with a shell that only says it was reached.
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // This program ends at once with status 0, where a real shell would stay open and wait for
    // input.
    env.insert("SHELL", "/bin/true");
    sh.setProcessEnvironment(env);
    const QStringList program = PackageKitDevTools::handCommandProgram();
    sh.start(program[0], program.mid(1));
    ASSERT_TRUE(sh.waitForFinished(30000));
    EXPECT_EQ(sh.exitCode(), 0);
    // The whole output is compared, so the blank lines and the indent around the command count as
    // well.
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()),
              "Quorvane needs git and the compiler tools. To install them, run:\n\n    sudo apt install git build-essential\n\n");
}

} // namespace

#include "DevToolsTest.moc"
