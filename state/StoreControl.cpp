/*
 * Runs the start, stop, restart, mode and dismiss commands of a company and settles presses that
 * overlap. Most commands go through act, which marks the company busy, turns a failure into
 * message and refreshes the status. Above it, startPressed, stopPressed and cancelStart coordinate
 * through sets keyed by company id: a start pressed during a stop waits in restartRequests, and a
 * cancel pressed during a start waits until startCalls no longer holds the company. backToReleased
 * ends a trial under its own mark in tryActivities. Code that uses the store after a wait first
 * checks that it still exists.
 */
#include "Store.h"

#include "Engine.h"
#include "EngineReads.h"
#include "EngineRuns.h"
#include "FailureText.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStringList>
#include <QStyleHints>

#include <qcoro/qcorotimer.h>

#include <chrono>

namespace {

// The answer of "local-start": only whether it decodes matters.
struct LocalStarted {
    QString state;

    static LocalStarted fromJson(const Json::Fields& f) { return {f.req<QString>("state")}; }
};

// How often a waiting cancel looks again whether the start call has ended.
constexpr std::chrono::milliseconds startCallPoll{50};
// The usual double-click interval, for a store that runs without a GUI application.
constexpr int fallbackDoubleClickMs = 400;

} // namespace

// An engine failure is not passed on to the caller, which resumes normally either way; restart,
// for one, goes on to its next command after a failed stop.
QCoro::Task<> Store::act(QString companyId, QStringList words)
{
    const QPointer<Store> self(this);
    busy.insert(companyId);
    std::optional<QString> failure;
    try {
        co_await Engine::call<Company>(std::move(words));
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (failure)
        message = *failure;
    co_await refresh(false);
    if (!self)
        co_return;
    // Removed only after the refresh, so startPressed ignores presses until the new status is in.
    busy.remove(companyId);
}

QCoro::Task<> Store::start(Company company, bool fresh)
{
    QStringList words{QStringLiteral("start"), company.id};
    if (fresh)
        words << QStringLiteral("--fresh");
    co_await act(company.id, std::move(words));
}

// Unlike stop, this leaves out the local access read, because stopForRequest does that itself and
// only when no start follows.
QCoro::Task<> Store::stopNow(Company company)
{
    QStringList words{QStringLiteral("stop"), company.id};
    co_await act(company.id, std::move(words));
}

QCoro::Task<> Store::stop(Company company)
{
    const QPointer<Store> self(this);
    QStringList words{QStringLiteral("stop"), company.id};
    co_await act(company.id, std::move(words));
    if (!self)
        co_return;
    // Not awaited: the stop is over for the caller once its status read has ended.
    loadLocalAccess(std::move(company));
}

QCoro::Task<> Store::dismiss(Company company)
{
    QStringList words{QStringLiteral("dismiss"), company.id};
    co_await act(company.id, std::move(words));
}

// For a live company with a mode given, the order is stop, mode, start, so the mode changes
// between runs. Without a mode that command is skipped.
QCoro::Task<> Store::restart(Company company, std::optional<QString> mode, bool fresh)
{
    const QPointer<Store> self(this);
    if (company.isLive()) {
        co_await stop(company);
        if (!self)
            co_return;
    }
    if (mode) {
        QStringList words{QStringLiteral("mode"), company.id, *mode};
        co_await act(company.id, std::move(words));
        if (!self)
            co_return;
    }
    co_await start(std::move(company), fresh);
}

// A testbed is only started or stopped. For other companies, on restarts in workshop mode, while
// off stops a live one and sets release mode without starting it again.
QCoro::Task<> Store::load(Company company, bool on)
{
    const QPointer<Store> self(this);
    if (company.isTestbed()) {
        if (on) {
            QStringList words{QStringLiteral("start"), company.id};
            co_await act(company.id, std::move(words));
        } else {
            co_await stop(std::move(company));
        }
        co_return;
    }
    if (on) {
        co_await restart(std::move(company), QStringLiteral("workshop"), false);
        co_return;
    }
    if (company.isLive()) {
        co_await stop(company);
        if (!self)
            co_return;
    }
    QStringList words{QStringLiteral("mode"), company.id, QStringLiteral("release")};
    co_await act(company.id, std::move(words));
}

QCoro::Task<> Store::startHere(Company company)
{
    const QPointer<Store> self(this);
    const QString id = company.id;

    if (company.usesLocalDevice()) {
        busy.insert(id);
        // Marks the time in which a cancel has to wait; stopForRequest polls this set.
        startCalls.insert(id);
        std::optional<QString> failure;
        try {
            const QStringList words{QStringLiteral("local-start"), id};
            co_await Engine::call<LocalStarted>(words);
        } catch (const std::exception& e) {
            failure = failureText(e);
        }
        if (!self)
            co_return;
        // Has to come before the return for a cancel below, or the waiting stopForRequest would
        // poll without end.
        startCalls.erase(id);
        // A cancel came during the start: it runs the stop and its own reads.
        if (const StopRequest* request = stopRequests.entry(id); request && *request == StopRequest::cancel) {
            // The stop's own act sets busy again. A failure of the cancelled start is dropped here
            // without a message.
            busy.remove(id);
            co_return;
        }
        if (failure)
            message = *failure;
        co_await refresh(false);
        if (!self)
            co_return;
        co_await loadLocalAccess(company);
        if (!self)
            co_return;
        busy.remove(id);
        co_return;
    }

    // The dismiss counts as part of the start call: a cancel pressed during it waits, and then
    // finds the start not made, instead of stopping before the start runs.
    startCalls.insert(id);
    if (company.state == CompanyState::problem) {
        co_await dismiss(company);
        if (!self)
            co_return;
        // Either kind of stop request prevents the start, since nothing has been started yet.
        if (stopRequests.contains(id)) {
            startCalls.erase(id);
            co_return;
        }
    }
    co_await start(std::move(company), false);
    if (!self)
        co_return;
    startCalls.erase(id);
}

// True when at least one stuck command was ended. startPressed and stopPressed then treat the
// press as used up, while cancelStart carries on.
bool Store::endStuckCommands(const QString& companyId)
{
    return EngineRuns::endStuckControls(companyId) > 0;
}

int Store::doubleClickInterval()
{
    // The cast gives null without a GUI application, and style hints are only asked for when there
    // is one.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance())
        ? QGuiApplication::styleHints()->mouseDoubleClickInterval()
        : fallbackDoubleClickMs;
}

QCoro::Task<> Store::startPressed(Company company)
{
    const QPointer<Store> self(this);
    const QString id = company.id;
    if (endStuckCommands(id))
        co_return;
    if (stopRequests.contains(id)) {
        // Runs when the stop ends.
        restartRequests.insert(id);
        startAskedAt[id] = QDateTime::currentDateTimeUtc();
        co_return;
    }
    // startRequests covers the whole start, busy also covers other commands such as a dismiss; a
    // press during either is dropped, not queued.
    if (startRequests.contains(id) || busy.contains(id))
        co_return;
    startRequests.insert(id);
    startAskedAt[id] = QDateTime::currentDateTimeUtc();
    co_await startHere(std::move(company));
    if (!self)
        co_return;
    startRequests.remove(id);
}

QCoro::Task<> Store::cancelStart(Company company)
{
    endStuckCommands(company.id);
    if (restartRequests.contains(company.id)) {
        // Only the start waiting for the running stop goes; the stop goes on.
        restartRequests.remove(company.id);
        co_return;
    }
    co_await stopForRequest(std::move(company), StopRequest::cancel);
}

QCoro::Task<> Store::stopPressed(Company company)
{
    if (endStuckCommands(company.id))
        co_return;
    // The stop is already running here, so the press only takes back the start queued behind it.
    if (restartRequests.contains(company.id)) {
        restartRequests.remove(company.id);
        co_return;
    }
    co_await stopForRequest(std::move(company), StopRequest::stop);
}

QCoro::Task<> Store::stopForRequest(Company company, StopRequest kind)
{
    const QPointer<Store> self(this);
    const QString id = company.id;
    // The first request keeps its kind: a cancel pressed during a plain stop changes nothing.
    if (stopRequests.contains(id))
        co_return;
    // Set before the wait below, so that startHere finds the cancel when its call returns.
    stopRequests.put(id, kind);

    // Never "stop" while the engine's start call for the company still runs.
    if (kind == StopRequest::cancel) {
        while (startCalls.count(id)) {
            co_await QCoro::sleepFor(startCallPoll);
            if (!self)
                co_return;
        }
    }

    co_await stopNow(company);
    if (!self)
        co_return;

    // Read after the stop, so a start pressed at any time during it is included, and one withdrawn
    // meanwhile is not.
    const bool restartAsked = restartRequests.contains(id);
    if (restartAsked)
        restartRequests.remove(id);
    // Must go before startPressed is called, which would otherwise see a running stop and queue
    // the start again.
    stopRequests.remove(id);
    if (!restartAsked) {
        loadLocalAccess(std::move(company));
        co_return;
    }
    // The start sees the state the stop left, a failed start that needs a dismiss included.
    const Company* listed = listedCompany(id);
    Company newest = listed ? *listed : std::move(company);
    co_await startPressed(std::move(newest));
}

bool Store::startJustAsked(const QString& companyId, const QDateTime& now) const
{
    const auto asked = startAskedAt.find(companyId);
    if (asked == startAskedAt.end())
        return false;
    // With an interval of 400 ms, a start asked 399 ms ago still counts and one asked 400 ms ago
    // does not.
    return asked->second.msecsTo(now) < doubleClickInterval();
}

QCoro::Task<> Store::backToReleased(Company company)
{
    const QPointer<Store> self(this);
    const QString id = company.id;
    if (tryActivities.contains(id))
        co_return;
    tryActivities.put(id, TryActivity::returning);

    const QStringList words{QStringLiteral("try-change"), id, QStringLiteral("--stop")};
    EngineReading<TrialStatus> reading = co_await readOrFailure<TrialStatus>(words);
    if (!self)
        co_return;

    if (reading.answer) {
        // An older trial read still running is dropped when it answers.
        trialReads.erase(id);
        trials.put(id, std::move(*reading.answer));
        trialProblems.remove(id);
        co_await refresh(false);
    } else {
        // After a failure the trial is read again, so what is kept comes from a new read and not
        // from the failed command.
        co_await loadTrial(id);
        if (!self)
            co_return;
        message = reading.failure;
        co_await refresh(false);
    }
    if (!self)
        co_return;
    // Held through the refresh, so a second press before that does nothing.
    tryActivities.remove(id);
}
