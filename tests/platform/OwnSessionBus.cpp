/*
 * Starts a private dbus-daemon for a test, learns its address from its output and stops it again.
 * The fixture starts the bus in SetUp and publishes the address for the test body to connect to;
 * TearDown closes the named connections while the daemon is still running, and the daemon ends
 * when the fixture is destroyed.
 */
#include "OwnSessionBus.h"

#include "PlatformFiles.h"
#include "ProgramPath.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QThread>

OwnSessionBus::~OwnSessionBus()
{
    // Asks the daemon to end and waits up to 5 s, because a QProcess destroyed while running kills
    // its child.
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        daemon_.waitForFinished(5000);
    }
}

bool OwnSessionBus::start(const QString& folder, QString* problem)
{
    const QString program = ProgramPath::find("dbus-daemon");
    if (program.isEmpty()) {
        *problem = QStringLiteral("dbus-daemon is not installed here");
        return false;
    }
    // No service folder is configured, so the bus has nothing to activate. With "unix:dir=" the
    // daemon picks the socket's name itself, so the address has to be read back from it.
    PlatformFiles::write(folder + "/bus.conf",
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig><type>session</type><listen>unix:dir=" + folder.toUtf8() + "</listen>"
                         "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                         "<allow eavesdrop=\"true\"/>"
                         "<allow own=\"*\"/></policy></busconfig>\n");
    // Without forking, the daemon stays this object's child and terminate reaches it. Its address
    // goes to standard output, descriptor 1.
    daemon_.start(program, {"--config-file=" + folder + "/bus.conf", "--nofork", "--print-address=1"});
    if (!daemon_.waitForStarted(30000)) {
        *problem = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    // Output can arrive in pieces, so this goes on until a whole line is there. It also ends when
    // the daemon exits or is silent for 30 s, and an empty line is then reported as a failure.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(30000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) {
        *problem = QStringLiteral("dbus-daemon gave no address");
        return false;
    }
    return true;
}

void waitUntil(const std::function<bool()>& done, int ms)
{
    // Returns nothing on timeout, so the caller has to assert its condition afterwards.
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

OwnBusTest::OwnBusTest(const QString& folder, QStringList connections)
    : root(PlatformFiles::freshFolder(folder)), connections_(std::move(connections))
{
}

void OwnBusTest::SetUp()
{
    // A skip in SetUp keeps the test body from running, but TearDown still runs; disconnecting a
    // name that was not opened does no harm.
    if (ProgramPath::find("dbus-daemon").isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed here";
    QString problem;
    ASSERT_TRUE(bus.start(root, &problem)) << problem.toStdString();
    address = bus.address();
}

void OwnBusTest::TearDown()
{
    for (const QString& name : connections_)
        QDBusConnection::disconnectFromBus(name);
}
