/*
 * Maps desktop-file ids to paths by searching the applications folders in order of precedence.
 * find() tries the direct path first and walks a folder's subfolders only for an id with a dash,
 * while all() walks every folder and keeps the first file seen for an id. Both rely on filesIn()
 * to turn paths into ids.
 */
#include "DesktopFiles.h"

#include "XdgDirs.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

// The files of one applications folder as (id, path), sorted by id.
QList<DesktopFiles::Found> filesIn(const QString& dir, int level)
{
    QList<DesktopFiles::Found> found;
    const QDir root(dir);
    QDirIterator it(dir, {"*.desktop"}, QDir::Files | QDir::Readable, QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString path = it.next();
        QString id = root.relativeFilePath(path);
        // kde/konsole.desktop becomes kde-konsole.desktop, the form in which ids are compared.
        id.replace(u'/', u'-');
        found.push_back({id, path, level});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return found;
}

}

QString DesktopFiles::normalisedId(const QString& desktopId)
{
    QString id = desktopId.trimmed();
    // find() joins the id to a folder path, so a slash is refused: ../x would lead out of that
    // folder.
    if (id.isEmpty() || id.contains(u'/') || id.contains(QChar(0)) || id.startsWith(u'.'))
        return {};
    if (!id.endsWith(u".desktop"))
        id += u".desktop";
    return id;
}

std::optional<QString> DesktopFiles::find(const QString& desktopId)
{
    const QString id = normalisedId(desktopId);
    if (id.isEmpty())
        return std::nullopt;
    const QStringList dirs = XdgDirs::applicationDirs();
    // Each folder is finished, subfolders included, before the next, so a nested file here wins
    // over a direct one further down.
    for (int level = 0; level < dirs.size(); ++level) {
        const QString direct = dirs[level] + u'/' + id;
        if (QFileInfo(direct).isFile())
            return direct;
        // A dash may stand for a subfolder: only then is the folder walked.
        if (!id.contains(u'-'))
            continue;
        for (const Found& file : filesIn(dirs[level], level)) {
            if (file.id == id)
                return file.path;
        }
    }
    return std::nullopt;
}

QList<DesktopFiles::Found> DesktopFiles::all()
{
    QList<Found> out;
    QSet<QString> seen;
    const QStringList dirs = XdgDirs::applicationDirs();
    for (int level = 0; level < dirs.size(); ++level) {
        for (const Found& file : filesIn(dirs[level], level)) {
            if (seen.contains(file.id))
                continue;
            seen.insert(file.id);
            out.push_back(file);
        }
    }
    return out;
}
