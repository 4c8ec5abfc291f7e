#pragma once

#include "TerminalRunner.h"

#include <optional>

// The user's terminal emulator on Linux: the program named by the "terminal" setting when it is
// found, else x-terminal-emulator (which takes "-e" and then the program and its arguments).
// It is started detached in the folder, so the new window opens there.
class TerminalEmulator : public TerminalRunner {
public:
    static inline const QString settingKey = QStringLiteral("terminal");

    // `fallback` is the terminal used when the setting names none that exists.
    explicit TerminalEmulator(QString fallback = QStringLiteral("x-terminal-emulator"));

    struct Launch {
        QString program; // absolute path of the terminal
        QStringList arguments;
        QString folder;
    };

    // What start() runs, or nothing when no terminal is found.
    std::optional<Launch> launchFor(const QString& folder, const QStringList& command) const;

    // The words a terminal wants before the program it runs, chosen by its file name: those
    // whose "-e" takes one text get their form that takes separate words.
    static QStringList runWords(const QString& terminal);

protected:
    bool start(const QString& folder, const QStringList& command) override;

private:
    QString fallback_;
};
