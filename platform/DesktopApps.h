#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Installed applications by desktop-file id ("org.example.App" or "org.example.App.desktop"):
// finding one and starting it on files, folders or addresses. The one in use is current();
// tests put a fake there with setCurrent().
class DesktopApps {
public:
    virtual ~DesktopApps() = default;

    // The .desktop file of the installed application; nothing when there is none that can start.
    virtual std::optional<QString> find(const QString& desktopId) const = 0;

    // Starts the application on the targets; false when it is not installed or did not start.
    virtual bool launch(const QString& desktopId, const QList<QUrl>& targets) = 0;

    static DesktopApps& current();
    // Makes `apps` the one in use (nothing: the desktop's own) and gives back the one before.
    static DesktopApps* setCurrent(DesktopApps* apps);
};
