/*
 * Builds the ordered XDG folder lists from environment variables. The user's own folder comes
 * first and the system folders follow, without repeats.
 */
#include "XdgDirs.h"

#include <QDir>

namespace {

QString home()
{
    return qEnvironmentVariable("HOME", QDir::homePath());
}

QString absoluteOr(const char* name, const QString& fallback)
{
    // An unset variable reads as an empty string, which is not absolute, so it takes the fallback
    // just as a relative value does.
    const QString value = qEnvironmentVariable(name);
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

QStringList absoluteList(const char* name, const QStringList& fallback)
{
    QStringList out;
    const QString value = qEnvironmentVariable(name);
    // “/a/:rel:/b” gives “/a” and “/b”. The fallback is used only when no absolute entry is left.
    for (const QString& entry : value.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            out << QDir::cleanPath(entry);
    }
    return out.isEmpty() ? fallback : out;
}

void appendNew(QStringList& list, const QStringList& more)
{
    // The first occurrence stays, so a folder listed twice keeps its higher precedence.
    for (const QString& entry : more) {
        if (!list.contains(entry))
            list << entry;
    }
}

}

QStringList XdgDirs::dataDirs()
{
    QStringList dirs{absoluteOr("XDG_DATA_HOME", home() + "/.local/share")};
    appendNew(dirs, absoluteList("XDG_DATA_DIRS", {"/usr/local/share", "/usr/share"}));
    return dirs;
}

QStringList XdgDirs::configDirs()
{
    QStringList dirs{absoluteOr("XDG_CONFIG_HOME", home() + "/.config")};
    appendNew(dirs, absoluteList("XDG_CONFIG_DIRS", {"/etc/xdg"}));
    return dirs;
}

QStringList XdgDirs::applicationDirs()
{
    QStringList dirs;
    for (const QString& dir : dataDirs())
        dirs << dir + "/applications";
    return dirs;
}

QStringList XdgDirs::currentDesktops()
{
    QStringList names;
    // Lower case matches the file names built from these: “ubuntu:GNOME” gives “ubuntu” and
    // “gnome”.
    for (const QString& name : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        names << name.toLower();
    return names;
}
