/*
 * Resolves a program to an executable file: a slash demands an absolute path, a bare name searches
 * PATH.
 */
#include "ProgramPath.h"

#include <QFileInfo>
#include <QStandardPaths>

QString ProgramPath::find(const QString& program)
{
    if (program.isEmpty())
        return {};
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isAbsolute() && info.isFile() && info.isExecutable() ? program : QString();
    }
    return QStandardPaths::findExecutable(program);
}
