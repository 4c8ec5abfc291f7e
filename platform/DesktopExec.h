#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class DesktopEntry;

// The command lines of a desktop entry's Exec key, built as argument lists: the key's quoting is
// undone and its field codes filled in, and nothing ever goes through a shell.
class DesktopExec {
public:
    DesktopExec() = delete;

    // The Exec value (escapes of the file already undone) split into arguments: blanks separate,
    // double quotes group with \" \` \$ \\ inside, single quotes group literally, and a backslash
    // outside quotes takes the next character as it is. Nothing for an unclosed quote or a
    // trailing backslash.
    static std::optional<QStringList> split(const QString& exec);

    // The command lines that start the entry on the targets: %f %F %u %U %i %c %k %% are filled
    // in (local files only for %f and %F), the deprecated codes dropped. An entry that takes one
    // file or address at a time gives one line a target. Nothing when Exec is missing or
    // malformed, uses an unknown code, or names no program (or a code in its place).
    static std::optional<QList<QStringList>> commands(const DesktopEntry& entry, const QList<QUrl>& targets);
};
