/*
 * Loads what the pages of a server show, one engine command per method, and files the answer under
 * the server's id. The two quiet loads drop a failure, the survey puts it in the shared message,
 * and the apps load keeps it per server. The survey and the apps load also hold a busy mark while
 * they run. The Store can go away during an await, so each method checks its guarded pointer
 * before touching members again.
 */
#include "Store.h"

#include "Engine.h"
#include "EngineReads.h"
#include "FailureText.h"

#include <QPointer>
#include <QStringList>

QCoro::Task<> Store::loadServer(QString serverId)
{
    const QPointer<Store> self(this);
    const QStringList words{QStringLiteral("server-show"), serverId};
    // On a failed read the page keeps what it showed.
    std::optional<ServerDetailData> answer = co_await quietRead<ServerDetailData>(words);
    if (self && answer)
        serverDetails.put(serverId, std::move(*answer));
}

QCoro::Task<> Store::loadNow(QString serverId)
{
    const QPointer<Store> self(this);
    const QStringList words{QStringLiteral("server-now"), serverId};
    // On a failed read the page keeps what it showed.
    std::optional<ServerNowData> answer = co_await quietRead<ServerNowData>(words);
    if (self && answer)
        serverNow.put(serverId, std::move(*answer));
}

QCoro::Task<> Store::surveyServer(QString serverId)
{
    const QPointer<Store> self(this);
    const QString tag = serverTag(serverId);
    busy.insert(tag);
    try {
        const QStringList words{QStringLiteral("server-survey"), serverId};
        ServerDetailData read = co_await Engine::call<ServerDetailData>(words);
        if (self)
            serverDetails.put(serverId, std::move(read));
    } catch (const std::exception& e) {
        if (self)
            message = failureText(e);
    }
    // This stands after the handler because C++ allows no co_await inside a catch; a failed survey
    // refreshes the status too.
    if (!self)
        co_return;
    // The server's line in the status follows the survey before the mark goes.
    co_await refresh();
    if (self)
        busy.remove(tag);
}

QCoro::Task<> Store::loadApps(QString serverId)
{
    const QPointer<Store> self(this);
    const QString tag = QStringLiteral("apps:") + serverId;
    busy.insert(tag);
    const QStringList words{QStringLiteral("server-apps"), serverId};
    EngineReading<AppsView> reading = co_await readOrFailure<AppsView>(words);
    if (!self)
        co_return;
    if (reading.answer) {
        serverApps.put(serverId, std::move(*reading.answer));
        appsProblem.remove(serverId);
    } else {
        // Apps from an earlier read stay beside the problem.
        appsProblem.put(serverId, reading.failure);
    }
    busy.remove(tag);
}
