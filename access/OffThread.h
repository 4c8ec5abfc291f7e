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

// Runs `work` on a tool thread and resumes the awaiting coroutine on its own thread with the
// result, or with the exception the work threw.
template <typename Work, typename T = std::invoke_result_t<Work>>
    requires(!std::is_void_v<T>)
QCoro::Task<T> offThread(Work work)
{
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    QFuture<Outcome> future = QtConcurrent::run(&toolThreads(), [work = std::move(work)]() mutable {
        Outcome outcome;
        try {
            outcome.value.emplace(work());
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
    });
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    co_return std::move(*outcome.value);
}
