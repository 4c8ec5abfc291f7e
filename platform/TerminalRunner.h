#pragma once

#include <QString>
#include <QStringList>

// Runs a program in a new window of the user's terminal emulator. The folder becomes the
// program's working folder and the program and its arguments stay separate words: no shell line
// is ever built. The one in use is current(); tests put a fake there with setCurrent().
class TerminalRunner {
public:
    virtual ~TerminalRunner() = default;

    // `command` is the program (a name looked up in PATH, or a path) and then its arguments.
    // False, with nothing started, when the folder is not an existing absolute folder, the
    // command is empty or its program looks like an option; otherwise whether a terminal started.
    bool run(const QString& folder, const QStringList& command);

    static TerminalRunner& current();
    // Makes `runner` the one in use (nothing: the desktop's own) and gives back the one before.
    static TerminalRunner* setCurrent(TerminalRunner* runner);

protected:
    virtual bool start(const QString& folder, const QStringList& command) = 0;
};
