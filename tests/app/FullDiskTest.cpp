// The login item on a full disk: the write fails with the sentence, and an entry already there is
// left as it was. The disk is a small file system of the test's own, made in a mount namespace of
// its own by running this test again inside one.
#include "ShellTestKit.h"

#include "DesktopEntry.h"
#include "LoginStartup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

using namespace ShellTestKit;

namespace {

const char* const insideVariable = "QUORVANE_TEST_FULL_DISK";

// Fills the file system that holds `folder` until it takes no more bytes.
void fill(const QString& folder)
{
    QFile filler(folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
}

QString entryProgram()
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(LoginStartup::entryPath());
    return entry ? entry->string("Exec").value_or(QString()) : QStringLiteral("(no entry)");
}

} // namespace

class FullDisk : public ShellTest {};

TEST_F(FullDisk, TheLoginItemIsNotWrittenHalfAndAnOldOneStays)
{
    const QString inside = qEnvironmentVariable(insideVariable);
    if (inside.isEmpty()) {
        QTemporaryDir disk;
        ASSERT_TRUE(disk.isValid());
        // Root makes the mount namespace itself; anyone else maps to root in a user namespace of
        // their own, where the kernel allows it.
        const QStringList unshare = getuid() == 0
            ? QStringList{"--mount", "--propagation", "private"}
            : QStringList{"--user", "--map-root-user", "--mount", "--propagation", "private"};
        QProcess probe;
        probe.start("unshare", unshare + QStringList{"true"});
        if (!probe.waitForFinished(30000) || probe.exitCode() != 0)
            GTEST_SKIP() << "no mount namespace can be made here";

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(insideVariable, disk.path());
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::MergedChannels);
        const QString script = "mount -t tmpfs -o size=64k none \"$0\" && exec \"$@\"";
        run.start("unshare", unshare + QStringList{"sh", "-c", script, disk.path(), QCoreApplication::applicationFilePath(),
                                 "--gtest_filter=FullDisk.TheLoginItemIsNotWrittenHalfAndAnOldOneStays"});
        ASSERT_TRUE(run.waitForFinished(60000));
        const QString output = QString::fromUtf8(run.readAll());
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }

    // Inside: the configuration lives on the small file system.
    qputenv("XDG_CONFIG_HOME", (inside + "/config").toUtf8());
    LoginStartup::setEnabled(true, "/opt/old/quorvane");
    const QString old = entryProgram();
    ASSERT_TRUE(old.contains("/opt/old/quorvane"));
    fill(inside);

    try {
        LoginStartup::setEnabled(true, "/opt/new/quorvane");
        ADD_FAILURE() << "a write to a full disk was taken as done";
    } catch (const LoginStartup::Failure& failure) {
        EXPECT_TRUE(failure.userText().startsWith("Quorvane could not write its login item: ")) << failure.what();
    }
    EXPECT_EQ(entryProgram(), old);
    // No half-written file is left beside it.
    EXPECT_EQ(QDir(inside + "/config/autostart").entryList(QDir::Files | QDir::Hidden), QStringList{"quorvane.desktop"});
}
