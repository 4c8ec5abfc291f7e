#pragma once

#include <QStringList>

// The freedesktop base folders, read from the environment at each call so a changed HOME or
// XDG variable is followed. Highest precedence first; relative entries are ignored.
class XdgDirs {
public:
    XdgDirs() = delete;

    // XDG_DATA_HOME, then XDG_DATA_DIRS (default /usr/local/share and /usr/share).
    static QStringList dataDirs();
    // XDG_CONFIG_HOME, then XDG_CONFIG_DIRS (default /etc/xdg).
    static QStringList configDirs();
    // Each data folder's "applications" subfolder, in the same order.
    static QStringList applicationDirs();
    // XDG_CURRENT_DESKTOP's names, lower case, for the desktop-specific mimeapps.list files.
    static QStringList currentDesktops();
};
