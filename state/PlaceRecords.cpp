/*
 * Turns the engine's JSON answer about places into records and derives new places from finished
 * ones without changing them. Both keepingLastVerification and unavailable move a release from
 * verifiedRelease into lastVerified, so the release confirmed last outlives answers that bring no
 * verification.
 */
#include "PlaceRecords.h"

PlaceRow PlaceRow::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("label"), f.req<QString>("value"), f.req<bool>("warn")};
}

PlaceDatabase PlaceDatabase::fromJson(const Json::Fields& f)
{
    PlaceDatabase d;
    d.kind = f.req<QString>("kind");
    d.where = f.req<QString>("where");
    d.size = f.opt<QString>("size");
    d.snapshots = f.opt<qint64>("snapshots");
    d.newest = f.opt<QString>("newest");
    d.kept = f.opt<qint64>("kept");
    d.migrations = f.opt<qint64>("migrations");
    d.folder = f.opt<QString>("folder");
    return d;
}

VerifiedLiveRelease VerifiedLiveRelease::fromJson(const Json::Fields& f)
{
    // The braces fill the fields by position, and all three are texts, so a changed order would
    // still compile.
    return {f.req<QString>("version"), f.req<QString>("ref"), f.req<QString>("checkedAt")};
}

LastPlaceStatus LastPlaceStatus::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("state"), f.req<QString>("version")};
}

PlaceView PlaceView::fromJson(const Json::Fields& f)
{
    PlaceView p;
    p.name = f.req<QString>("name");
    p.state = f.req<QString>("state");
    p.ok = f.opt<bool>("ok");
    p.link = f.opt<QString>("link");
    p.rows = f.req<std::vector<PlaceRow>>("rows");
    p.database = f.req<PlaceDatabase>("database");
    p.pending = f.opt<QString>("pending");
    p.appUrl = f.opt<QString>("appUrl");
    p.studioUrl = f.opt<QString>("studioUrl");
    p.liveTarget = f.opt<QString>("liveTarget");
    p.verifiedRelease = f.opt<VerifiedLiveRelease>("verifiedRelease");
    p.stale = f.opt<bool>("stale");
    p.verifiedAt = f.opt<QString>("verifiedAt");
    p.lastStatus = f.opt<LastPlaceStatus>("lastStatus");
    p.lastVerified = f.opt<VerifiedLiveRelease>("lastVerified");
    return p;
}

PlacesAnswer PlacesAnswer::fromJson(const Json::Fields& f)
{
    return {f.req<std::vector<PlaceView>>("places")};
}

PlaceView PlaceView::keepingLastVerification(const std::optional<PlaceView>& previous) const
{
    // If Live had target A and verified release 1.4.0, and now reads target A with no release, it
    // gets lastVerified 1.4.0. A different or absent target carries nothing over, as the release
    // was confirmed for the earlier target.
    const bool carries = name == QLatin1String("Live") && liveTarget && previous && previous->liveTarget
        && Records::same(*previous->liveTarget, *liveTarget) && !verifiedRelease;
    if (!carries)
        return *this;
    PlaceView place = *this;
    // The older lastVerified is passed on when the previous place had no verification either, so
    // it survives several unverified answers in a row.
    place.lastVerified = previous->verifiedRelease ? previous->verifiedRelease : previous->lastVerified;
    return place;
}

PlaceView PlaceView::unavailable() const
{
    // Starts from an empty place, so a field not copied below, such as verifiedRelease, is dropped
    // rather than shown as current.
    PlaceView place;
    place.name = name;
    place.state = QStringLiteral("Could not check");
    place.ok = false;
    place.link = link;
    for (const PlaceRow& row : rows)
        if (row.label == QLatin1String("Address"))
            place.rows.push_back(row);
    place.database.kind = QStringLiteral("Not verified");
    place.database.where = QStringLiteral("Not verified");
    place.pending = QStringLiteral("Live status could not be checked.");
    place.appUrl = appUrl;
    place.studioUrl = studioUrl;
    place.liveTarget = liveTarget;
    place.stale = stale;
    place.verifiedAt = verifiedAt;
    place.lastStatus = lastStatus;
    // This place's own verification counts as past from here on, and wins over an older one.
    place.lastVerified = verifiedRelease ? verifiedRelease : lastVerified;
    return place;
}

const PlaceView* firstLivePlace(const std::vector<PlaceView>& places)
{
    // The result points into the given list and is valid only while that list stays unchanged.
    for (const PlaceView& place : places)
        if (place.name == QLatin1String("Live"))
            return &place;
    return nullptr;
}
