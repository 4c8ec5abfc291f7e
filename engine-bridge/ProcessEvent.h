#pragma once

#include <QObject>
#include <QProcess>

#include <coroutine>
#include <memory>
#include <vector>

// co_await ProcessEvent(process): resumes on the next thing the process does (output, a state
// change, an error, its end). Callers loop and look at the process again, so no event is missed:
// the check and the suspension happen in one turn of the event loop. The resume is queued, never
// run inside one of QProcess's own signals.
class ProcessEvent {
public:
    explicit ProcessEvent(QProcess* process) : process_(process) {}

    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}

    void await_suspend(std::coroutine_handle<> handle)
    {
        auto woken = std::make_shared<bool>(false);
        auto links = std::make_shared<std::vector<QMetaObject::Connection>>();
        auto wake = [handle, woken, links]() {
            if (*woken)
                return;
            *woken = true;
            for (const QMetaObject::Connection& c : *links)
                QObject::disconnect(c);
            handle.resume();
        };
        QProcess* p = process_;
        links->push_back(QObject::connect(p, &QProcess::readyReadStandardOutput, p, wake, Qt::QueuedConnection));
        links->push_back(QObject::connect(p, &QProcess::stateChanged, p, wake, Qt::QueuedConnection));
        links->push_back(QObject::connect(p, &QProcess::errorOccurred, p, wake, Qt::QueuedConnection));
        links->push_back(QObject::connect(p, &QProcess::finished, p, wake, Qt::QueuedConnection));
    }

private:
    QProcess* process_;
};
