#include "Store.h"

#include "Engine.h"
#include "FailureText.h"

#include <QPointer>
#include <QStringList>

QCoro::Task<> Store::loadServer(QString serverId)
{
    const QPointer<Store> self(this);
    std::optional<ServerDetailData> answer;
    try {
        const QStringList words{QStringLiteral("server-show"), serverId};
        std::optional<ServerDetailData> read = co_await Engine::call<std::optional<ServerDetailData>>(words);
        answer = std::move(read);
    } catch (const std::exception&) {
        // The page keeps what it showed.
    }
    if (self && answer)
        serverDetails.put(serverId, std::move(*answer));
}

QCoro::Task<> Store::loadNow(QString serverId)
{
    const QPointer<Store> self(this);
    std::optional<ServerNowData> answer;
    try {
        const QStringList words{QStringLiteral("server-now"), serverId};
        std::optional<ServerNowData> read = co_await Engine::call<std::optional<ServerNowData>>(words);
        answer = std::move(read);
    } catch (const std::exception&) {
        // The page keeps what it showed.
    }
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
    std::optional<AppsView> answer;
    QString failure;
    try {
        const QStringList words{QStringLiteral("server-apps"), serverId};
        AppsView read = co_await Engine::call<AppsView>(words);
        answer = std::move(read);
    } catch (const std::exception& e) {
        failure = failureText(e);
    }
    if (!self)
        co_return;
    if (answer) {
        serverApps.put(serverId, std::move(*answer));
        appsProblem.remove(serverId);
    } else {
        appsProblem.put(serverId, failure);
    }
    busy.remove(tag);
}
