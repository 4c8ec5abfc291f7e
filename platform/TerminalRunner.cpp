/*
 * Checks the folder and command, then passes them to the start() of the runner in use.
 */
#include "TerminalRunner.h"

#include "ServiceSeam.h"
#include "TerminalEmulator.h"

#include <QDir>
#include <QFileInfo>

namespace {
ServiceSeam<TerminalRunner, TerminalEmulator> seam;
}

bool TerminalRunner::run(const QString& folder, const QStringList& command)
{
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return false;
    // Some terminals get no separating word before the program, so a leading “-” would be read as
    // the terminal's own option.
    if (command.isEmpty() || command.first().isEmpty() || command.first().startsWith(u'-'))
        return false;
    return start(QDir::cleanPath(folder), command);
}

TerminalRunner& TerminalRunner::current()
{
    return seam.current();
}

TerminalRunner* TerminalRunner::setCurrent(TerminalRunner* runner)
{
    return seam.choose(runner);
}
