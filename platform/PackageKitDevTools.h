#pragma once

#include "DevToolsInstaller.h"

#include <QDBusConnection>

class TerminalRunner;

// The desktop's package installer: PackageKit's session interface
// (org.freedesktop.PackageKit.Modify.InstallPackageNames) on the session bus, which shows its own
// window, asks the user and installs. Where no session installer answers (no bus, no such service
// or method), the user's terminal opens showing the command to run by hand, so the user decides
// whether to give the password. A cancelled or failed installation is the installer's to tell.
class PackageKitDevTools : public DevToolsInstaller {
public:
    PackageKitDevTools();
    // `terminal` shows the command in the fallback; nothing means TerminalRunner::current().
    explicit PackageKitDevTools(QDBusConnection bus, TerminalRunner* terminal = nullptr);

    bool install() override;

    // The terminal's fixed program: it says what to run and leaves the user at a shell.
    static QStringList handCommandProgram();

private:
    QDBusConnection bus_;
    TerminalRunner* terminal_;
};
