#pragma once

#include "DesktopApps.h"

#include <QStringList>

// Applications of the XDG data folders. An application starts through `gio launch` when gio is
// here, else `gtk-launch`, else from its own Exec line, split and filled in without a shell (an
// entry marked Terminal=true then runs in the user's terminal).
class XdgApps : public DesktopApps {
public:
    // Launcher programs, names looked up in PATH or absolute paths; empty leaves one out.
    struct Tools {
        QString gio = QStringLiteral("gio");
        QString gtkLaunch = QStringLiteral("gtk-launch");
    };

    XdgApps();
    explicit XdgApps(Tools tools);

    std::optional<QString> find(const QString& desktopId) const override;
    bool launch(const QString& desktopId, const QList<QUrl>& targets) override;

private:
    bool launchFromExec(const QString& path, const QList<QUrl>& targets);
    Tools tools_;
};
