#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>

namespace WatchdogDetail {
template <typename T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T>& value, std::exception_ptr& error, bool& done, QEventLoop& loop)
{
    try {
        T result = co_await std::move(task);
        value.emplace(std::move(result));
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
}

// Awaits a task in a nested event loop and gives its value or throws its exception (which
// QCoro::waitFor would lose, hanging the test). A task that never resumes ends the test binary
// instead of hanging it.
template <typename T>
T awaitWithWatchdog(QCoro::Task<T>&& task, std::chrono::milliseconds limit = std::chrono::seconds(30))
{
    QTimer dog;
    dog.setSingleShot(true);
    QObject::connect(&dog, &QTimer::timeout, [] {
        std::fputs("watchdog: a coroutine did not finish in time\n", stderr);
        std::abort();
    });
    dog.start(limit);
    QEventLoop loop;
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QCoro::Task<> settling = WatchdogDetail::settle(std::move(task), value, error, done, loop);
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}
