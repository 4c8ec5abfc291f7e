/*
 * Decides whether a company's try page may open, and keeps the runs and requests that belong to
 * trying a change.
 */
#include "Store.h"

bool Store::canOpenTry(const QString& companyId) const
{
    if (developerMode())
        return true;
    if (const TrialStatus* trial = trials.entry(companyId); trial && trial->isActive())
        return true;
    return tryActivities.contains(companyId);
}

StreamRun& Store::tryRun(const QString& companyId)
{
    // The map holds a pointer, so the run keeps its address when other companies are added.
    std::unique_ptr<StreamRun>& run = tryRuns[companyId];
    if (!run)
        run = std::make_unique<StreamRun>();
    return *run;
}

void Store::recordTryRequest(const QString& branch, std::optional<TryRequest> request)
{
    // First, so a folder read already under way drops the requests of its answer.
    tryRequestRevision = QUuid::createUuid();
    std::vector<TryRequest> list;
    if (tryRequests())
        for (const TryRequest& kept : *tryRequests())
            if (kept.branch != branch)
                list.push_back(kept);
    // A request for branch a turns the list a, b into b, a; without one, a is only dropped.
    if (request)
        list.push_back(std::move(*request));
    tryRequests = std::move(list);
}
