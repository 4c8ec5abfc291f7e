/*
 * Finds installed applications by desktop id and starts them with files or URLs. launch() checks
 * the targets, resolves the id through find(), then uses the first launcher tool present, or
 * launchFromExec() when there is none. A true result means that processes were started, not that
 * the application accepted its targets.
 */
#include "XdgApps.h"

#include "DesktopEntry.h"
#include "DesktopExec.h"
#include "DesktopFiles.h"
#include "ProgramPath.h"
#include "TerminalRunner.h"
#include "XdgOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

QStringList targetArguments(const QList<QUrl>& targets)
{
    QStringList args;
    for (const QUrl& target : targets)
        args << XdgOpener::argumentFor(target);
    return args;
}

}

XdgApps::XdgApps() : XdgApps(Tools{}) {}

XdgApps::XdgApps(Tools tools) : tools_(std::move(tools)) {}

std::optional<QString> XdgApps::find(const QString& desktopId) const
{
    const std::optional<QString> path = DesktopFiles::find(desktopId);
    if (!path)
        return std::nullopt;
    // An entry that cannot be read or is not launchable counts as not installed.
    const std::optional<DesktopEntry> entry = DesktopEntry::read(*path);
    if (!entry || !entry->isLaunchableApplication())
        return std::nullopt;
    return path;
}

bool XdgApps::launch(const QString& desktopId, const QList<QUrl>& targets)
{
    // All targets are checked before anything starts, so one bad target refuses the whole launch.
    for (const QUrl& target : targets) {
        // Local targets go as absolute paths and others as full URLs, so none reads as an option.
        if (!target.isValid() || target.scheme().isEmpty() || (target.isLocalFile() && !QDir::isAbsolutePath(target.path())))
            return false;
    }
    const std::optional<QString> path = find(desktopId);
    if (!path)
        return false;
    // The first tool found decides: if it fails to start, the next one is not tried. gio takes the
    // path of the desktop file, while gtk-launch below takes its id.
    if (const QString gio = ProgramPath::find(tools_.gio); !gio.isEmpty())
        return QProcess::startDetached(gio, QStringList{QStringLiteral("launch"), *path} + targetArguments(targets));
    if (const QString gtkLaunch = ProgramPath::find(tools_.gtkLaunch); !gtkLaunch.isEmpty())
        return QProcess::startDetached(gtkLaunch, QStringList{DesktopFiles::normalisedId(desktopId)} + targetArguments(targets));
    return launchFromExec(*path, targets);
}

bool XdgApps::launchFromExec(const QString& path, const QList<QUrl>& targets)
{
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    if (!entry)
        return false;
    const std::optional<QList<QStringList>> commands = DesktopExec::commands(*entry, targets);
    if (!commands)
        return false;
    // A Path that is absent, relative or not an existing folder is replaced by the home folder.
    QString folder = entry->string("Path").value_or(QString());
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    bool started = true;
    // An entry can expand to several commands. The start stands left of “&& started”, so later
    // commands still run after one fails, and the result is true only if each one started.
    for (const QStringList& command : *commands) {
        if (entry->boolean("Terminal")) {
            started = TerminalRunner::current().run(folder, command) && started;
            continue;
        }
        const QString program = ProgramPath::find(command.first());
        started = !program.isEmpty() && QProcess::startDetached(program, command.mid(1), folder) && started;
    }
    return started;
}
