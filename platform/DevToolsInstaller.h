#pragma once

#include <QString>
#include <QStringList>

// Gets git and the compiler tools onto this computer through the desktop's own package installer,
// which asks the user and does the work as root itself; this program never does. The one in use
// is current(); tests put a fake there with setCurrent().
class DevToolsInstaller {
public:
    virtual ~DevToolsInstaller() = default;

    // Debian's names of the tools.
    static QStringList packages() { return {QStringLiteral("git"), QStringLiteral("build-essential")}; }
    // The command a user runs to install them by hand.
    static QString handCommand() { return QStringLiteral("sudo apt install ") + packages().join(QLatin1Char(' ')); }

    // Asks for the installation and returns at once, without waiting for the installer. False
    // when nothing could be asked.
    virtual bool install() = 0;

    static DevToolsInstaller& current();
    // Makes `installer` the one in use (nothing: the desktop's own) and gives back the one before.
    static DevToolsInstaller* setCurrent(DevToolsInstaller* installer);
};
