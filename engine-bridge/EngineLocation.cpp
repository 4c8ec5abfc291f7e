/*
 * Finds the program to start, the script to hand it and the environment it runs in, from the disk
 * and the process environment. resources(), node() and environment() gather the live values and
 * pass them to resourcesBeside, findNode and environmentFor, which hold the rules. The results
 * build on each other: the resources folder leads to the script and the node, and the chosen node
 * leads to the PATH.
 */
#include "EngineLocation.h"

#include <pwd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

bool isExecutableFile(const QString& path)
{
    // A folder usually carries the execute permission too, so the permission alone would let one
    // through.
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

QString inResources(const QString& resources, const QString& relative)
{
    // With the "/" fallback, "engine/bin.js" becomes "/engine/bin.js", so callers need no special
    // case for absent resources.
    return QDir(resources).filePath(relative);
}

} // namespace

namespace EngineLocation {

QString resourcesBeside(const QString& executableFolder)
{
    // An empty folder would turn the path below into "/../share/quorvane", which points at the
    // root of the disk.
    if (executableFolder.isEmpty())
        return QStringLiteral("/");
    // The ".." is resolved in the text alone: "/opt/q/bin" gives "/opt/q/share/quorvane".
    const QString folder = QDir::cleanPath(executableFolder + "/../share/quorvane");
    return QFileInfo(folder).isDir() ? folder : QStringLiteral("/");
}

QString resources()
{
    return resourcesBeside(QCoreApplication::applicationDirPath());
}

QString bin()
{
    // Being set is what counts, so a variable set to nothing gives an empty path, not the
    // resources' script.
    if (qEnvironmentVariableIsSet("QUORVANE_ENGINE"))
        return qEnvironmentVariable("QUORVANE_ENGINE");
    return inResources(resources(), QStringLiteral("engine/bin.js"));
}

QString home()
{
    // Without HOME, the account's own home folder, as a login would give it.
    if (qEnvironmentVariableIsEmpty("HOME")) {
        // getpwuid gives null for an account without an entry, and its record may be overwritten
        // by a later call, so the text is copied out at once.
        if (const passwd* account = getpwuid(getuid()); account && account->pw_dir && *account->pw_dir)
            return QString::fromLocal8Bit(account->pw_dir);
    }
    return QDir::homePath();
}

QString findNode(const QString& resources, const QProcessEnvironment& launcher, const QString& home)
{
    // An explicit choice is returned unchecked; a wrong path shows up when the start fails, not as
    // a silent switch to another node.
    if (launcher.contains(QStringLiteral("QUORVANE_NODE")))
        return launcher.value(QStringLiteral("QUORVANE_NODE"));

    const QString bundled = inResources(resources, QStringLiteral("node/bin/node"));
    if (isExecutableFile(bundled))
        return bundled;

    // A broken or odd defaults file falls through in silence.
    QFile defaults(inResources(resources, QStringLiteral("engine/defaults.json")));
    if (defaults.open(QIODevice::ReadOnly)) {
        const QJsonDocument doc = QJsonDocument::fromJson(defaults.readAll());
        const QJsonValue named = doc.isObject() ? doc.object().value(QLatin1String("node")) : QJsonValue();
        if (named.isString() && isExecutableFile(named.toString()))
            return named.toString();
    }

    for (const QString& path : {QStringLiteral("/opt/homebrew/bin/node"), QStringLiteral("/usr/local/bin/node"),
             home + QStringLiteral("/.local/bin/node")}) {
        if (isExecutableFile(path))
            return path;
    }
    // env finds the script's interpreter itself; the command line stays the same.
    return QStringLiteral("/usr/bin/env");
}

QString node()
{
    return findNode(resources(), QProcessEnvironment::systemEnvironment(), home());
}

QProcessEnvironment environmentFor(const QString& node, QProcessEnvironment launcher, const QString& home)
{
    const QString own = launcher.value(QStringLiteral("PATH"));
    // The chosen node's folder comes first, so a child process that looks up "node" tends to meet
    // the same one: "/opt/n/bin/node" puts "/opt/n/bin" in front. The launcher's own PATH comes
    // last and only adds places.
    const QStringList parts{
        QFileInfo(node).absolutePath(),
        QStringLiteral("/opt/homebrew/bin"),
        QStringLiteral("/usr/local/bin"),
        home + QStringLiteral("/.local/bin"),
        QStringLiteral("/usr/bin"),
        QStringLiteral("/bin"),
        QStringLiteral("/usr/sbin"),
        QStringLiteral("/sbin"),
        own,
    };
    launcher.insert(QStringLiteral("PATH"), parts.join(QLatin1Char(':')));
    return launcher;
}

QProcessEnvironment environment()
{
    return environmentFor(node(), QProcessEnvironment::systemEnvironment(), home());
}

QString logsFolder()
{
    return QDir::homePath() + QStringLiteral("/Quorvane/.control/logs");
}

} // namespace EngineLocation
