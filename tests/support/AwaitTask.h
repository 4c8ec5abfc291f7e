#pragma once

// awaitTask(task, ms): runs the event loop until a QCoro task has finished and gives its result
// (or rethrows its exception). A task that has not finished after `ms` fails with
// TaskTimeout instead of hanging the test binary. Use it outside coroutines, where ASSERT_ works:
//   const ControlStatus status = awaitTask(Engine::call<ControlStatus>({"status"}));

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

struct TaskTimeout : std::runtime_error {
    TaskTimeout() : std::runtime_error("the task did not finish in time") {}
};

namespace AwaitTaskDetail {

template <typename T>
struct State {
    bool finished = false;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> result{};
    std::exception_ptr error;
    QPointer<QEventLoop> loop;
};

// Holds the state by value: it outlives a timed-out wait.
template <typename T>
QCoro::Task<> drive(std::shared_ptr<State<T>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await std::move(task);
        else
            state->result = co_await std::move(task);
    } catch (...) {
        state->error = std::current_exception();
    }
    state->finished = true;
    if (state->loop)
        state->loop->quit();
}

} // namespace AwaitTaskDetail

template <typename T>
T awaitTask(QCoro::Task<T>&& task, int milliseconds = 30000)
{
    auto state = std::make_shared<AwaitTaskDetail::State<T>>();
    QEventLoop loop;
    state->loop = &loop;
    auto driver = AwaitTaskDetail::drive<T>(state, std::move(task));
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
    watchdog.start(milliseconds);
    if (!state->finished)
        loop.exec();
    state->loop = nullptr;
    if (!state->finished)
        throw TaskTimeout();
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->result);
}
