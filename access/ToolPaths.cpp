#include "ToolPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {
// The folder of the running program, found without an application object, so it can be worked
// out before one exists and on any thread.
QString programFolder()
{
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return self.isEmpty() ? QString() : QFileInfo(self).absolutePath();
}

QString besideProgram(const QString& relative)
{
    const QString folder = programFolder();
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + u'/' + relative);
}

QString pathFor(const QString& key, const QString& fallback)
{
    const QString path = QSettings().value(key).toString();
    return path.isEmpty() ? fallback : path;
}
}

QString ToolPaths::scAuthDefault()
{
    return besideProgram(QStringLiteral("quorvane-sc-auth"));
}

QString ToolPaths::securityKeyProviderDefault()
{
    return besideProgram(QStringLiteral("../lib/quorvane/quorvane-sk-provider.so"));
}

QString ToolPaths::scAuth()
{
    return pathFor(scAuthKey, scAuthDefault());
}

QString ToolPaths::sshKeygen()
{
    return pathFor(sshKeygenKey, sshKeygenDefault);
}

QString ToolPaths::ssh()
{
    return pathFor(sshKey, sshDefault);
}
