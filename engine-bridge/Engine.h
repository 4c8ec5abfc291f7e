#pragma once

#include "EngineError.h"
#include "Json.h"

#include <QByteArray>
#include <QFuture>
#include <QProcess>
#include <QPromise>
#include <QStringList>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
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

// The threads that decode answers and free replaced ones: apart from the global pool, where a
// password check or an image scaling could make an answer wait.
QThreadPool& answerThreads();

// decode<T> on a worker thread, awaited without blocking: a large answer (a status of hundreds of
// companies) would otherwise hold the event loop for milliseconds. What decode throws is thrown
// here unchanged, on the awaiting thread.
template <typename T>
QCoro::Task<T> decodeAside(QByteArray bytes)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    auto outcome = std::make_shared<Outcome>();
    auto promise = std::make_shared<QPromise<void>>();
    const QFuture<void> done = promise->future();
    promise->start();
    answerThreads().start([promise, outcome, bytes = std::move(bytes)] {
        try {
            outcome->value.emplace(decode<T>(bytes));
        } catch (...) {
            outcome->failure = std::current_exception();
        }
        promise->finish();
    });
    co_await done;
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    co_return std::move(*outcome->value);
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
