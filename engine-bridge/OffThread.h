#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

// The threads that blocking tool work runs on. Kept apart from the global pool so a slow ssh
// or key export never starves other background work.
QThreadPool& toolThreads();
// The threads that decode engine answers and free replaced ones: apart from the global pool,
// where a password check or an image scaling could make an answer wait.
QThreadPool& answerThreads();

namespace OffThreadDetail {
template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<T> awaitOutcome(QFuture<Outcome<T>> future)
{
    Outcome<T> outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}
}

// Runs `work` on a thread of `pool` and resumes the awaiting coroutine on its own thread with the
// result, or with the exception the work threw. Deliberately not a coroutine itself: g++ 12
// mishandles moving a coroutine's parameters into a lambda's captures.
template <typename Work, typename T = std::invoke_result_t<Work>>
    requires(!std::is_void_v<T>)
QCoro::Task<T> offThread(QThreadPool& pool, Work work)
{
    QFuture<OffThreadDetail::Outcome<T>> future = QtConcurrent::run(&pool, [work = std::move(work)]() mutable {
        OffThreadDetail::Outcome<T> outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    return OffThreadDetail::awaitOutcome<T>(std::move(future));
}

// The same on a tool thread.
template <typename Work, typename T = std::invoke_result_t<Work>>
    requires(!std::is_void_v<T>)
QCoro::Task<T> offThread(Work work)
{
    return offThread(toolThreads(), std::move(work));
}
