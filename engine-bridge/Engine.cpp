#include "Engine.h"

#include "EngineLocation.h"
#include "EngineRuns.h"
#include "ProcessEvent.h"

#include <QTimer>

namespace {

// Qt words a failed exec as "execvp: No such file or directory" (a missing working folder as
// "chdir: …"); the user needs the reason only.
QString launchReason(const QProcess& process)
{
    QString text = process.errorString();
    for (const char* call : {"execvp: ", "execve: ", "fork: ", "posix_spawn: ", "chdir: "}) {
        if (text.startsWith(QLatin1String(call))) {
            text.remove(0, qsizetype(qstrlen(call)));
            break;
        }
    }
    return text;
}

std::unique_ptr<QProcess> makeProcess(const QStringList& words, bool withInput)
{
    auto process = std::make_unique<QProcess>();
    const QString node = EngineLocation::node();
    process->setProgram(node);
    process->setArguments(QStringList{EngineLocation::bin()} + words);
    process->setProcessEnvironment(
        EngineLocation::environmentFor(node, QProcessEnvironment::systemEnvironment(), EngineLocation::home()));
    process->setWorkingDirectory(EngineLocation::home());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::SeparateChannels);
    if (!withInput)
        process->setInputChannelMode(QProcess::ForwardedInputChannel);
    return process;
}

} // namespace

namespace Engine {

QCoro::Task<QByteArray> run(QStringList words, std::optional<QByteArray> input)
{
    std::unique_ptr<QProcess> process = makeProcess(words, input.has_value());
    EngineRuns::Entry entry{words, process.get(), {}, EngineRuns::Ending::none};
    EngineRuns::add(&entry);
    // Leaves the registry however the run ends, a throw included.
    const std::unique_ptr<EngineRuns::Entry, void (*)(EngineRuns::Entry*)> registered(&entry, EngineRuns::remove);

    process->start(QIODevice::ReadWrite);
    // Not waitForStarted: a start that fails must be reported at once, and nothing may block.
    while (process->state() == QProcess::Starting)
        co_await ProcessEvent(process.get());
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart)
        throw EngineError::launchFailure(launchReason(*process));

    // A read that does not answer in time is ended, so the next one can run.
    QTimer late;
    if (EngineRuns::isRead(words)) {
        late.setSingleShot(true);
        QObject::connect(&late, &QTimer::timeout, process.get(), [&entry] { EngineRuns::end(&entry, EngineRuns::Ending::late); });
        late.start(EngineRuns::currentPatience());
    }

    // Qt writes with SIGPIPE blocked: an engine that exited without reading fails the write only.
    if (input) {
        if (process->state() == QProcess::Running && !input->isEmpty())
            process->write(*input);
        process->closeWriteChannel();
    }
    // Read as it comes, so an answer without end is stopped at the cap instead of filling memory.
    QByteArray output;
    for (;;) {
        const bool ended = process->state() == QProcess::NotRunning;
        const QByteArray chunk = process->readAllStandardOutput();
        if (entry.ending != EngineRuns::Ending::tooLong) {
            output += chunk;
            if (output.size() > EngineRuns::answerCap) {
                EngineRuns::end(&entry, EngineRuns::Ending::tooLong);
                output.clear();
            }
        }
        if (ended)
            break;
        co_await ProcessEvent(process.get());
    }
    switch (entry.ending) {
    case EngineRuns::Ending::late:
        throw EngineError(EngineRuns::lateSentence);
    case EngineRuns::Ending::tooLong:
        throw EngineError(EngineRuns::tooLongSentence);
    case EngineRuns::Ending::endedByUser:
        throw EngineError(EngineRuns::endedSentence);
    case EngineRuns::Ending::none:
        break;
    }
    // Nothing written and a failed end is no answer at all, not an answer that cannot be read.
    if (output.isEmpty() && (process->exitStatus() == QProcess::CrashExit || process->exitCode() != 0))
        throw EngineError(EngineRuns::noAnswerSentence(process->exitStatus(), process->exitCode()));
    co_return output;
}

std::unique_ptr<QProcess> start(const QStringList& words)
{
    std::unique_ptr<QProcess> process = makeProcess(words, false);
    process->start(QIODevice::ReadOnly);
    // An exec either happens or fails within moments; the answer is what the caller needs now.
    if (!process->waitForStarted(-1))
        throw EngineError::launchFailure(launchReason(*process));
    return process;
}

} // namespace Engine
