#pragma once

#include "EngineError.h"
#include "Json.h"
#include "OffThread.h"

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// The one way to run the engine: one child process per command, never a shell, no time-out, the
// exit status never read. Standard error is dropped; standard input is a pipe only when input is
// given. All of it runs on the Qt event loop without blocking it.
namespace Engine {

// Everything the engine wrote on standard output. Throws EngineError only when it cannot start.
QCoro::Task<QByteArray> run(QStringList words, std::optional<QByteArray> input = std::nullopt);

// An error answer first (EngineError), else the record T (DecodeError when it does not fit).
// T may be std::optional<R> (null reads as none) or std::vector<R>.
template <typename T>
T decode(const QByteArray& bytes)
{
    const QJsonValue answer = Json::parse(bytes);
    if (std::optional<EngineError> error = EngineError::inAnswer(answer))
        throw *error;
    return Json::read<T>(answer);
}

// decode<T> on an answer thread, awaited without blocking: a large answer (a status of hundreds
// of companies) would otherwise hold the event loop for milliseconds. What decode throws is thrown
// unchanged on the awaiting thread. Not a coroutine itself, for the reason offThread gives.
template <typename T>
QCoro::Task<T> decodeAside(QByteArray bytes)
{
    return offThread(answerThreads(), [bytes = std::move(bytes)] { return decode<T>(bytes); });
}

// Runs the command and decodes its answer as T: Engine::call<ControlStatus>({"status"}).
// Every answer is decoded aside, whatever its size, so a call always resumes the same way.
template <typename T>
QCoro::Task<T> call(QStringList words, std::optional<QByteArray> input = std::nullopt)
{
    QByteArray bytes = co_await run(std::move(words), std::move(input));
    T answer = co_await decodeAside<T>(std::move(bytes));
    co_return answer;
}

// Starts the command for a streamed run and returns at once with the running process, whose
// standard output is the read end. Standard input is the launcher's own. Throws EngineError
// when it cannot start. The caller owns the process and may stop it.
std::unique_ptr<QProcess> start(const QStringList& words);

} // namespace Engine
