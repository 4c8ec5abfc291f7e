#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What the launcher allows one engine command, and the commands still running: a read that does
// not answer in time is ended, an answer past the cap is not read on, a company's control command
// that got stuck can be ended by the user, and no read outlives the program.
namespace EngineRuns {

// How long a read-only command may take, and how long a control command runs before the user may
// end it. Tests shorten it with setPatience.
inline constexpr std::chrono::milliseconds patience{30000};
// The most the launcher reads of one command's output (an answer, or one line of a streamed run).
inline constexpr qint64 answerCap = qint64(32) * 1024 * 1024;

std::chrono::milliseconds currentPatience();
// For tests: a shorter wait than `patience` (nothing: back to it).
void setPatience(std::optional<std::chrono::milliseconds> wait);

inline const QString lateSentence = QStringLiteral("The engine did not answer in time. Quorvane will ask again.");
inline const QString tooLongSentence = QStringLiteral("The engine’s answer was too long to read.");
inline const QString endedSentence =
    QStringLiteral("The engine’s command did not finish in time, so Quorvane ended it.");
// The engine ended by a signal or with a failure status and wrote nothing.
QString noAnswerSentence(QProcess::ExitStatus exitStatus, int exitCode);

// Whether a command only reads (status, the command probe, page and record reads): those have a
// time limit; every other command runs as long as it takes.
bool isRead(const QStringList& words);
// Whether a command changes a company's state on this computer ("start", "stop", …); its
// company id is the second word.
bool isControl(const QStringList& words);

// Why the launcher ended a command, for the run to report.
enum class Ending { none, late, tooLong, endedByUser };

// One command as the registry sees it, owned by its Engine::run.
struct Entry {
    QStringList words;
    QPointer<QProcess> process;
    QElapsedTimer age;
    Ending ending = Ending::none;
};

void add(Entry* entry);
void remove(Entry* entry);
// Ends the process and remembers why; the run then ends through the process's end.
void end(Entry* entry, Ending why);

// Ends the company's control commands that have run for longer than the patience; gives how many.
int endStuckControls(const QString& companyId);
// Ends every read still running; the program calls it as it quits.
void endReads();
// How many commands run now (for tests).
int running();

} // namespace EngineRuns
