/*
 * Finds the application for a URL scheme from the desktop's mimeapps.list files and the installed
 * desktop files. The scheme becomes a mime type, levels() gathers what each folder says about it
 * in order of precedence, and handlerFor() searches that in two passes: explicit defaults first,
 * then associations. Files are read again on each call, so nothing is cached between lookups.
 */
#include "XdgSchemeHandlers.h"

#include "DesktopEntry.h"
#include "DesktopFiles.h"
#include "XdgDirs.h"

#include <QFile>
#include <QHash>
#include <QSet>

namespace {

// The lists of one mimeapps.list that name the type, by group.
struct MimeAppsList {
    QStringList defaults;
    QStringList added;
    QStringList removed;
};

// A file that cannot be opened gives empty lists, the same as one that does not name the type.
MimeAppsList readList(const QString& path, const QString& mimeType)
{
    MimeAppsList out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    // Points at the list that the current section fills; null before the first heading and in
    // other sections, whose lines are skipped.
    QStringList* group = nullptr;
    for (const QByteArray& rawLine : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            group = line == u"[Default Applications]" ? &out.defaults
                : line == u"[Added Associations]"     ? &out.added
                : line == u"[Removed Associations]"   ? &out.removed
                                                      : nullptr;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!group || eq <= 0 || line.left(eq).trimmed() != mimeType)
            continue;
        // “a.desktop;b.desktop;” gives two ids in file order; the trailing semicolon adds none.
        for (const QString& id : line.mid(eq + 1).split(u';', Qt::SkipEmptyParts))
            *group << id.trimmed();
    }
    return out;
}

// One level of precedence: a folder's mimeapps.list files and, for a data folder, its own
// desktop files.
struct Level {
    QList<MimeAppsList> lists;
    // The index into XdgDirs::applicationDirs(), compared with Found::level later; -1 marks a
    // config folder, which holds no desktop files.
    int applicationsLevel = -1;
};

QList<Level> levels(const QString& mimeType)
{
    QStringList names;
    for (const QString& desktop : XdgDirs::currentDesktops())
        names << desktop + "-mimeapps.list";
    // The general list comes last, so a desktop-specific one such as gnome-mimeapps.list wins
    // within the same folder.
    names << QStringLiteral("mimeapps.list");

    QList<Level> out;
    for (const QString& dir : XdgDirs::configDirs()) {
        Level level;
        for (const QString& name : names)
            level.lists << readList(dir + u'/' + name, mimeType);
        out << level;
    }
    const QStringList appDirs = XdgDirs::applicationDirs();
    for (int i = 0; i < appDirs.size(); ++i) {
        Level level;
        for (const QString& name : names)
            level.lists << readList(appDirs[i] + u'/' + name, mimeType);
        level.applicationsLevel = i;
        out << level;
    }
    return out;
}

// Lists may name applications that are no longer there, so an id counts only if its desktop file
// is found and launchable.
bool installed(const QString& id)
{
    const std::optional<QString> path = DesktopFiles::find(id);
    if (!path)
        return false;
    const std::optional<DesktopEntry> entry = DesktopEntry::read(*path);
    return entry && entry->isLaunchableApplication();
}

}

std::optional<QString> XdgSchemeHandlers::handlerFor(const QString& scheme) const
{
    if (!isWellFormed(scheme))
        return std::nullopt;
    const QString mimeType = "x-scheme-handler/" + scheme.toLower();
    const QList<Level> all = levels(mimeType);

    // This pass covers all levels before any association is looked at: a default in the last
    // folder beats an added association in the first. Removals do not affect defaults.
    for (const Level& level : all) {
        for (const MimeAppsList& list : level.lists) {
            for (const QString& id : list.defaults) {
                if (installed(id))
                    return DesktopFiles::normalisedId(id);
            }
        }
    }

    // Grows from level to level, so a removal also hides the application in the folders of lower
    // precedence.
    QSet<QString> removed;
    const QList<DesktopFiles::Found> files = DesktopFiles::all();
    for (const Level& level : all) {
        for (const MimeAppsList& list : level.lists) {
            for (const QString& id : list.added) {
                if (!removed.contains(DesktopFiles::normalisedId(id)) && installed(id))
                    return DesktopFiles::normalisedId(id);
            }
        }
        // Must stay between the added lists and the desktop files: a level's removals hide its own
        // desktop files but not its own additions.
        for (const MimeAppsList& list : level.lists) {
            for (const QString& id : list.removed)
                removed.insert(DesktopFiles::normalisedId(id));
        }
        if (level.applicationsLevel < 0)
            continue;
        for (const DesktopFiles::Found& file : files) {
            // Takes only the files of this level's folder, so that they are weighed after its
            // lists and before the next level.
            if (file.level != level.applicationsLevel || removed.contains(file.id))
                continue;
            const std::optional<DesktopEntry> entry = DesktopEntry::read(file.path);
            if (entry && entry->isLaunchableApplication() && entry->list("MimeType").contains(mimeType, Qt::CaseInsensitive))
                return file.id;
        }
    }
    return std::nullopt;
}
