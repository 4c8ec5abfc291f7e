/*
 * Finds the user's terminal and starts it detached with a command to run. launchFor() works out
 * the program, words and folder without starting anything, and start() runs that result.
 */
#include "TerminalEmulator.h"

#include "ProgramPath.h"

#include <QFileInfo>
#include <QProcess>
#include <QSettings>

TerminalEmulator::TerminalEmulator(QString fallback) : fallback_(std::move(fallback)) {}

QStringList TerminalEmulator::runWords(const QString& terminal)
{
    // Only the file name is compared, so a full path such as /usr/bin/kitty matches as well.
    const QString name = QFileInfo(terminal).fileName();
    if (name == u"gnome-terminal" || name == u"kgx")
        return {QStringLiteral("--")};
    if (name == u"xfce4-terminal" || name == u"mate-terminal" || name == u"terminator")
        return {QStringLiteral("-x")};
    if (name == u"kitty" || name == u"foot")
        return {};
    if (name == u"wezterm")
        return {QStringLiteral("start"), QStringLiteral("--")};
    return {QStringLiteral("-e")};
}

std::optional<TerminalEmulator::Launch> TerminalEmulator::launchFor(const QString& folder, const QStringList& command) const
{
    // A missing or blank setting gives an empty name, which find() answers with empty, so the
    // fallback is tried next.
    QString terminal = ProgramPath::find(QSettings().value(settingKey).toString().trimmed());
    if (terminal.isEmpty())
        terminal = ProgramPath::find(fallback_);
    if (terminal.isEmpty())
        return std::nullopt;
    // x-terminal-emulator is a link to whichever terminal is chosen; its contract is "-e".
    const QStringList words = QFileInfo(terminal).fileName() == u"x-terminal-emulator" ? QStringList{QStringLiteral("-e")} : runWords(terminal);
    // For wezterm and the command “vim”, “a b” the arguments are “start”, “--”, “vim”, “a b”; for
    // kitty they are just “vim”, “a b”.
    return Launch{terminal, words + command, folder};
}

bool TerminalEmulator::start(const QString& folder, const QStringList& command)
{
    const std::optional<Launch> launch = launchFor(folder, command);
    if (!launch)
        return false;
    return QProcess::startDetached(launch->program, launch->arguments, launch->folder);
}
