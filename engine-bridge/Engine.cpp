#include "Engine.h"

#include "EngineLocation.h"
#include "ProcessEvent.h"

namespace {

// Qt words a failed exec as "execvp: No such file or directory"; the user needs the reason only.
QString launchReason(const QProcess& process)
{
    QString text = process.errorString();
    for (const char* call : {"execvp: ", "execve: ", "fork: ", "posix_spawn: "}) {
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
    process->start(QIODevice::ReadWrite);
    // Not waitForStarted: a start that fails must be reported at once, and nothing may block.
    while (process->state() == QProcess::Starting)
        co_await ProcessEvent(process.get());
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart)
        throw EngineError::launchFailure(launchReason(*process));

    // Qt writes with SIGPIPE blocked: an engine that exited without reading fails the write only.
    if (input) {
        if (process->state() == QProcess::Running && !input->isEmpty())
            process->write(*input);
        process->closeWriteChannel();
    }
    while (process->state() != QProcess::NotRunning)
        co_await ProcessEvent(process.get());
    co_return process->readAllStandardOutput();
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
