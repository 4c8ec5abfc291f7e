/*
 * Keeps the list of running engine commands and ends those that must not go on. A run registers
 * its Entry with add and must take it out with remove before the Entry dies, because the list
 * holds plain pointers. endStuckControls and endReads pick entries by their command words and hand
 * them to end, which notes the reason and kills the process. The list has no lock and relies on
 * staying on one thread.
 */
#include "EngineRuns.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

std::optional<std::chrono::milliseconds> chosenPatience;
// Main thread only, as every engine command is started there.
std::vector<EngineRuns::Entry*> entries;

// endReads kills these commands midway, so a word belongs here only if its command changes
// nothing.
const QSet<QString> readWords = {
    QStringLiteral("status"), QStringLiteral("which-commands"), QStringLiteral("log"), QStringLiteral("help"),
    QStringLiteral("places"), QStringLiteral("frame-folders"), QStringLiteral("changes"), QStringLiteral("versions"),
    QStringLiteral("local-status"), QStringLiteral("local-preview-status"), QStringLiteral("local-discover"),
    QStringLiteral("local-preview-discover"), QStringLiteral("server-show"), QStringLiteral("server-now"),
    QStringLiteral("server-apps"), QStringLiteral("owner-recovery-target"),
    QStringLiteral("test-room-recovery-target"), QStringLiteral("words")};

const QSet<QString> controlWords = {QStringLiteral("start"), QStringLiteral("stop"), QStringLiteral("dismiss"),
    QStringLiteral("mode"), QStringLiteral("local-start")};

} // namespace

namespace EngineRuns {

std::chrono::milliseconds currentPatience()
{
    return chosenPatience.value_or(patience);
}

void setPatience(std::optional<std::chrono::milliseconds> wait)
{
    chosenPatience = wait;
}

QString noAnswerSentence(QProcess::ExitStatus exitStatus, int exitCode)
{
    if (exitStatus == QProcess::CrashExit)
        return QStringLiteral("The engine ended without an answer (signal %1).").arg(exitCode);
    return QStringLiteral("The engine ended without an answer (exit status %1).").arg(exitCode);
}

bool isRead(const QStringList& words)
{
    // front() on an empty list is undefined, so this test comes first.
    if (words.isEmpty())
        return false;
    if (readWords.contains(words.front()))
        return true;
    // "try-change <id> --status" reads a trial; its other forms change one.
    return words.front() == u"try-change" && words.size() == 3 && words.at(2) == u"--status";
}

bool isControl(const QStringList& words)
{
    // The length test also guards endStuckControls, which reads words.at(1) right after this; a
    // bare "stop" is not a control command.
    return words.size() >= 2 && controlWords.contains(words.front());
}

void add(Entry* entry)
{
    // The age counts from registration, not from the moment the process is up.
    entry->age.start();
    entries.push_back(entry);
}

void remove(Entry* entry)
{
    entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
}

void end(Entry* entry, Ending why)
{
    // The first reason stays: a command already marked late is still reported as late if it is
    // ended again.
    if (entry->ending == Ending::none)
        entry->ending = why;
    // The QPointer turns null when the process object is deleted, so an entry may outlive its
    // process.
    if (entry->process && entry->process->state() != QProcess::NotRunning)
        entry->process->kill();
}

int endStuckControls(const QString& companyId)
{
    const qint64 limit = currentPatience().count();
    int ended = 0;
    // end() only signals the process; its run leaves the list later, so this walk stays valid.
    for (Entry* entry : std::vector<Entry*>(entries)) {
        // An entry that already has an ending is skipped, so asking twice does not count it twice.
        // With a limit of 30000 ms, an age of 30000 qualifies and 29999 does not.
        if (isControl(entry->words) && entry->words.at(1) == companyId && entry->ending == Ending::none
            && entry->age.elapsed() >= limit) {
            end(entry, Ending::endedByUser);
            ++ended;
        }
    }
    return ended;
}

void endReads()
{
    // Age plays no part here: a read started a moment ago is ended as well.
    for (Entry* entry : std::vector<Entry*>(entries))
        if (isRead(entry->words))
            end(entry, Ending::late);
}

int running()
{
    // A killed command still counts until its run calls remove.
    return int(entries.size());
}

} // namespace EngineRuns
