#include "PackageKitDevTools.h"

#include "TerminalRunner.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDir>

namespace {

// The installer's window stays up while the user reads, decides and waits for the download: the
// answer may come late, and a late answer is no reason to open a terminal as well.
constexpr int installerPatienceMs = 24 * 3600 * 1000;

bool showHandCommand(TerminalRunner* terminal)
{
    return (terminal ? *terminal : TerminalRunner::current()).run(QDir::homePath(), PackageKitDevTools::handCommandProgram());
}

// The errors that mean no session installer is there to ask.
bool noInstaller(const QDBusError& error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::NoServer:
    case QDBusError::Disconnected:
    case QDBusError::NotSupported:
        return true;
    default:
        return false;
    }
}

}

PackageKitDevTools::PackageKitDevTools() : PackageKitDevTools(QDBusConnection::sessionBus()) {}

PackageKitDevTools::PackageKitDevTools(QDBusConnection bus, TerminalRunner* terminal)
    : bus_(std::move(bus)), terminal_(terminal)
{
}

QStringList PackageKitDevTools::handCommandProgram()
{
    // A fixed text: nothing from outside goes into this line.
    const QString script = QStringLiteral(
        "printf '%s\\n\\n    %s\\n\\n' 'Quorvane needs git and the compiler tools. To install them, run:' '")
        + DevToolsInstaller::handCommand() + QStringLiteral("'; exec \"${SHELL:-/bin/sh}\"");
    return {QStringLiteral("sh"), QStringLiteral("-c"), script};
}

bool PackageKitDevTools::install()
{
    if (!bus_.isConnected())
        return showHandCommand(terminal_);

    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.PackageKit"),
        QStringLiteral("/org/freedesktop/PackageKit"), QStringLiteral("org.freedesktop.PackageKit.Modify"),
        QStringLiteral("InstallPackageNames"));
    // No window to attach to (0), and the installer's own questions and progress shown.
    call << quint32(0) << DevToolsInstaller::packages() << QStringLiteral("show-confirm-install,show-progress,hide-finished");
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, installerPatienceMs));
    TerminalRunner* terminal = terminal_;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [terminal](QDBusPendingCallWatcher* done) {
        if (done->isError() && noInstaller(done->error()))
            showHandCommand(terminal);
        done->deleteLater();
    });
    return true;
}
