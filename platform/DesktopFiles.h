#pragma once

#include <QList>
#include <QString>

#include <optional>

// The installed .desktop files, found by desktop-file id in the "applications" folders of the
// XDG data folders. An id is the file's path below such a folder with "/" written as "-"
// ("org.example.App.desktop", "kde-konsole.desktop"); an id found in a folder of higher
// precedence hides the same id further down.
class DesktopFiles {
public:
    DesktopFiles() = delete;

    struct Found {
        QString id;
        QString path;
        int level = 0; // index of the applications folder in XdgDirs::applicationDirs()
    };

    // The id with ".desktop" added when it lacks it; empty for an id that cannot name a file.
    static QString normalisedId(const QString& desktopId);

    // The path of the file that the id names, whatever it holds.
    static std::optional<QString> find(const QString& desktopId);

    // Every id once, with the file that counts for it, in order of precedence.
    static QList<Found> all();
};
