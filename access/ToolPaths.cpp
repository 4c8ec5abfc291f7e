#include "ToolPaths.h"

#include <QSettings>

namespace {
QString pathFor(const QString& key, const QString& fallback)
{
    const QString path = QSettings().value(key).toString();
    return path.isEmpty() ? fallback : path;
}
}

QString ToolPaths::scAuth()
{
    return pathFor(scAuthKey, scAuthDefault);
}

QString ToolPaths::sshKeygen()
{
    return pathFor(sshKeygenKey, sshKeygenDefault);
}

QString ToolPaths::ssh()
{
    return pathFor(sshKey, sshDefault);
}
