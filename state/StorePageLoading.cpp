#include "Store.h"

#include "Engine.h"
#include "EngineCommands.h"
#include "EngineReads.h"
#include "FailureText.h"

#include <QPointer>
#include <QStringList>

namespace {

const QString tryChangeCommand = QStringLiteral("try-change");
const QString changesCommand = QStringLiteral("changes");

bool holds(const std::map<QString, QUuid>& tokens, const QString& id, const QUuid& token)
{
    const auto it = tokens.find(id);
    return it != tokens.end() && it->second == token;
}

} // namespace

QCoro::Task<> Store::loadPage(Company company, CancelToken cancel)
{
    const QPointer<Store> self(this);
    // The idle trial read runs beside the others; the page load ends when both have.
    QCoro::Task<> trial = loadIdleTrial(company.id);
    co_await loadLocalAccess(company);
    if (self)
        co_await loadPlaces(company.id);
    if (self)
        co_await loadChoices(company, cancel);
    if (self)
        co_await loadChanges(company.id);
    if (self && developerMode())
        co_await loadFolders();
    co_await trial;
}

QCoro::Task<> Store::loadIdleTrial(QString companyId)
{
    // A try activity (the try page's, or the end of a running change) reads the trial itself.
    if (tryActivities.contains(companyId))
        co_return;
    co_await loadTrial(companyId);
}

QCoro::Task<> Store::loadTrial(QString companyId)
{
    if (missing.contains(tryChangeCommand))
        co_return;
    const QPointer<Store> self(this);
    const QUuid token = QUuid::createUuid();
    trialReads[companyId] = token;

    const QStringList words{tryChangeCommand, companyId, QStringLiteral("--status")};
    EngineReading<TrialStatus> reading = co_await readOrFailure<TrialStatus>(words);
    if (!self || !holds(trialReads, companyId, token))
        co_return;
    if (reading.answer) {
        trials.put(companyId, std::move(*reading.answer));
        trialProblems.remove(companyId);
    } else if (isUnknownCommand(reading.failure)) {
        missing.insert(tryChangeCommand);
    } else {
        trialProblems.put(companyId, reading.failure);
    }
}

QCoro::Task<> Store::loadPlaces(QString companyId)
{
    // One places read per company at a time; a second call neither waits nor reads.
    if (!loadingPlaces.insert(companyId).second)
        co_return;
    const QPointer<Store> self(this);

    const QStringList words{QStringLiteral("places"), companyId};
    // A failed read is kept only as the company's problem mark.
    std::optional<PlacesAnswer> answer = co_await quietRead<PlacesAnswer>(words);
    if (!self)
        co_return;

    const std::vector<PlaceView>* known = places.entry(companyId);
    std::vector<PlaceView> list;
    if (answer) {
        std::optional<PlaceView> previousLive;
        if (known)
            if (const PlaceView* live = firstLivePlace(*known))
                previousLive = *live;
        for (const PlaceView& place : answer->places)
            list.push_back(place.keepingLastVerification(previousLive));
        places.put(companyId, std::move(list));
        placesProblems.remove(companyId);
    } else {
        // The known Live places stay, marked as not checked.
        if (known)
            for (const PlaceView& place : *known)
                if (place.name == QLatin1String("Live") && (place.link || place.liveTarget))
                    list.push_back(place.unavailable());
        places.put(companyId, std::move(list));
        placesProblems.insert(companyId);
    }
    loadingPlaces.erase(companyId);
}

QCoro::Task<> Store::loadChanges(QString companyId)
{
    if (missing.contains(changesCommand)) {
        changes.put(companyId, ChangesState::unavailable());
        co_return;
    }
    const QPointer<Store> self(this);

    const QStringList words{changesCommand, companyId};
    EngineReading<ChangesAnswer> reading = co_await readOrFailure<ChangesAnswer>(words);
    if (!self)
        co_return;
    if (reading.answer) {
        changes.put(companyId, ChangesState::value(std::move(*reading.answer)));
        co_return;
    }
    if (isUnknownCommand(reading.failure))
        missing.insert(changesCommand);
    changes.put(companyId, ChangesState::unavailable());
}

QCoro::Task<> Store::loadFolders()
{
    const QPointer<Store> self(this);
    const QStringList words{QStringLiteral("frame-folders")};
    // A failed read changes nothing.
    std::optional<FrameFolders> answer = co_await quietRead<FrameFolders>(words);
    if (self && answer)
        frameFolders = std::move(answer->folders);
}

QCoro::Task<> Store::loadLiveFolders(QString companyId)
{
    const QPointer<Store> self(this);
    // Any later folder read, of this company or another, and any local change of the requests
    // renews the revision, so this read's requests are taken only when nothing came after it.
    const QUuid token = QUuid::createUuid();
    liveFolderReads[companyId] = token;
    tryRequestRevision = token;

    const QStringList words{QStringLiteral("frame-folders"), companyId};
    EngineReading<LiveFolders> reading = co_await readOrFailure<LiveFolders>(words);
    if (!self || !holds(liveFolderReads, companyId, token))
        co_return;
    if (!reading.answer) {
        liveFoldersProblem.put(
            companyId, QStringLiteral("The work folders could not be held against Live: ") + reading.failure);
        co_return;
    }
    std::optional<std::vector<TryRequest>> requests = reading.answer->requests;
    liveFolders.put(companyId, std::move(*reading.answer));
    liveFoldersProblem.remove(companyId);
    if (tryRequestRevision == token && requests)
        tryRequests = std::move(requests);
}

QCoro::Task<> Store::loadWayBack(QString companyId)
{
    const QPointer<Store> self(this);
    wayBack.put(companyId, WayBackState::checking());
    std::optional<QByteArray> output;
    try {
        const QStringList words{QStringLiteral("revert-live"), companyId, QStringLiteral("--dry-run")};
        QByteArray read = co_await Engine::run(words);
        output = std::move(read);
    } catch (const std::exception&) {
        // The engine could not be started.
    }
    if (!self)
        co_return;
    wayBack.put(companyId, output ? WayBackState::fromDryRun(*output) : WayBackState::none());
}
