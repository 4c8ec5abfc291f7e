/*
 * Checks and cleans a path before the implementation held by the shared seam shows it.
 */
#include "FileReveal.h"

#include "FileManagerReveal.h"
#include "ServiceSeam.h"

#include <QDir>
#include <QFileInfo>

namespace {
ServiceSeam<FileReveal, FileManagerReveal> seam;
}

bool FileReveal::reveal(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    // A deleted file still passes while its folder stands, so show() has to cope with that.
    if (!QFileInfo::exists(clean) && !QFileInfo(QFileInfo(clean).path()).isDir())
        return false;
    return show(clean);
}

FileReveal& FileReveal::current()
{
    return seam.current();
}

FileReveal* FileReveal::setCurrent(FileReveal* reveal)
{
    return seam.choose(reveal);
}
