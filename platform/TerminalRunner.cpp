#include "TerminalRunner.h"

#include "TerminalEmulator.h"

#include <QDir>
#include <QFileInfo>

namespace {
TerminalRunner* chosen = nullptr;
}

bool TerminalRunner::run(const QString& folder, const QStringList& command)
{
    if (!QDir::isAbsolutePath(folder) || !QFileInfo(folder).isDir())
        return false;
    if (command.isEmpty() || command.first().isEmpty() || command.first().startsWith(u'-'))
        return false;
    return start(QDir::cleanPath(folder), command);
}

TerminalRunner& TerminalRunner::current()
{
    static TerminalEmulator desktop;
    return chosen ? *chosen : desktop;
}

TerminalRunner* TerminalRunner::setCurrent(TerminalRunner* runner)
{
    TerminalRunner* before = chosen;
    chosen = runner;
    return before;
}
