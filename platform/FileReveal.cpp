#include "FileReveal.h"

#include "FileManagerReveal.h"

#include <QDir>
#include <QFileInfo>

namespace {
FileReveal* chosen = nullptr;
}

bool FileReveal::reveal(const QString& path)
{
    if (!QDir::isAbsolutePath(path))
        return false;
    const QString clean = QDir::cleanPath(path);
    if (!QFileInfo::exists(clean) && !QFileInfo(QFileInfo(clean).path()).isDir())
        return false;
    return show(clean);
}

FileReveal& FileReveal::current()
{
    static FileManagerReveal desktop;
    return chosen ? *chosen : desktop;
}

FileReveal* FileReveal::setCurrent(FileReveal* reveal)
{
    FileReveal* before = chosen;
    chosen = reveal;
    return before;
}
