/*
 * Checks that revealing a file either asks a file manager over D-Bus to show it or opens the
 * folder that holds it, and that paths naming nothing usable are turned down. The bus tests run on
 * a private bus, where the test itself plays the file manager or leaves that role empty. Caller
 * and file manager live in this one process on separately named connections, so the tests run the
 * event loop until the request or the fallback has arrived.
 */
#include "FakeOpener.h"
#include "FakeReveal.h"
#include "FileManagerReveal.h"
#include "PlatformFiles.h"
#include "OwnSessionBus.h"
#include "ProgramPath.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Stands in for the file manager on the private bus.
class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        Q_UNUSED(startupId);
        shown << uris;
    }
};

// A session bus of the test's own, without service activation, so no real file manager starts.
class PrivateBus : public OwnBusTest {
protected:
    // These are the connection names the tests open, and the base class closes them in TearDown.
    // Qt keeps connections by name, so one left open would hand the next test a link to the
    // previous bus.
    PrivateBus() : OwnBusTest(QStringLiteral("bus"), {"reveal-caller", "reveal-manager"}) {}
};

TEST_F(PrivateBus, AsksTheFileManagerToShowTheFileSelected)
{
    QDBusConnection manager = QDBusConnection::connectToBus(address, "reveal-manager");
    ASSERT_TRUE(manager.isConnected());
    FileManagerStandIn standIn;
    // The object goes up before the service name, so a caller that finds the name also finds the
    // object behind it.
    ASSERT_TRUE(manager.registerObject("/org/freedesktop/FileManager1", &standIn, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(manager.registerService("org.freedesktop.FileManager1"));

    // The space, the é and the # all need escaping in a URI: the name must arrive as
    // brief%20%231.md, since a bare # would begin a fragment.
    const QString file = PlatformFiles::freshFolder("Support é") + "/brief #1.md";
    PlatformFiles::write(file, "brief");
    FakeOpener opener;
    FileManagerReveal reveal(QDBusConnection::connectToBus(address, "reveal-caller"), &opener);

    ASSERT_TRUE(reveal.reveal(file));
    waitUntil([&] { return !standIn.shown.isEmpty(); });
    ASSERT_EQ(standIn.shown.size(), 1);
    EXPECT_EQ(standIn.shown[0], QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
    // The condition never holds, so this is a plain 200 ms pause that gives a late fallback time
    // to show before the check that no folder was opened.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST_F(PrivateBus, OpensTheFolderWhenNoFileManagerAnswers)
{
    const QString folder = PlatformFiles::freshFolder("support");
    PlatformFiles::write(folder + "/brief.md", "brief");
    FakeOpener opener;
    FileManagerReveal reveal(QDBusConnection::connectToBus(address, "reveal-caller"), &opener);

    ASSERT_TRUE(reveal.reveal(folder + "/brief.md"));
    // With nobody owning the file manager's name, the folder may be opened only after the bus has
    // answered, so a true result from reveal is not yet proof of it.
    waitUntil([&] { return !opener.opened.isEmpty(); });
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

TEST(FileManagerReveal, WithoutABusOrAFileOpensTheFolder)
{
    const QString folder = PlatformFiles::freshFolder("no-bus");
    PlatformFiles::write(folder + "/brief.md", "brief");
    FakeOpener opener;
    // No socket exists at this path, so the connection is made but not connected.
    const QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=") + folder + "/no-socket", "reveal-none");
    FileManagerReveal reveal(none, &opener);

    EXPECT_TRUE(reveal.reveal(folder + "/brief.md"));
    // The file is missing but its folder exists, so the folder is opened a second time. There is
    // no wait before the comparison: both openings must be done when reveal returns.
    EXPECT_TRUE(reveal.reveal(folder + "/gone.md"));
    EXPECT_EQ(opener.opened, (QList<QUrl>{QUrl::fromLocalFile(folder), QUrl::fromLocalFile(folder)}));
    // This test has no fixture to close its named connection.
    QDBusConnection::disconnectFromBus("reveal-none");
}

TEST(FileReveal, RefusesPathsThatNameNothingHere)
{
    FakeReveal reveal;
    const QString folder = PlatformFiles::freshFolder("reveal");
    EXPECT_FALSE(reveal.reveal("relative/brief.md"));
    EXPECT_FALSE(reveal.reveal(folder + "/missing/brief.md"));
    // The detour through the parent folder must come back as the tidy path. The file is not
    // written here, so an existing folder is enough for acceptance.
    EXPECT_TRUE(reveal.reveal(folder + "/../" + QFileInfo(folder).fileName() + "/brief.md"));
    EXPECT_EQ(reveal.shown, QStringList{folder + "/brief.md"});
}

}

#include "FileRevealTest.moc"
