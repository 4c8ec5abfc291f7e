/*
 * Decodes the engine's answers about this computer's access and derives from them the state word
 * and the profiles that the connect decisions work on. Words are turned into LocalDeviceProfile
 * only when asked for, not while decoding.
 */
#include "LocalAccessRecords.h"

#include "LocalConnect.h"

LocalAccessReading LocalAccessReading::fromJson(const Json::Fields& f)
{
    LocalAccessReading r;
    r.state = f.req<QString>("state");
    r.currentProfile = f.opt<QString>("currentProfile");
    r.draftProfile = f.opt<QString>("draftProfile");
    r.draftState = f.opt<QString>("draftState");
    r.canDiscover = f.opt<bool>("canDiscover");
    return r;
}

// State “revoked” with draft “requested” shows “requested”; state “ready” with the same draft
// stays “ready”.
QString LocalAccessReading::shown() const
{
    if (draftState && !LocalConnect::connected().contains(state))
        return *draftState;
    return state;
}

// A draft word that localDeviceProfile() does not know ends the search here, even if the current
// profile is a known one.
std::optional<LocalDeviceProfile> LocalAccessReading::previousProfile() const
{
    if (draftProfile)
        return localDeviceProfile(*draftProfile);
    if (currentProfile)
        return localDeviceProfile(*currentProfile);
    return std::nullopt;
}

LocalOffer LocalOffer::fromJson(const Json::Fields& f)
{
    LocalOffer o;
    o.enabled = f.req<bool>("enabled");
    o.credentialProfiles = f.opt<std::vector<QString>>("credentialProfiles");
    return o;
}

std::vector<LocalDeviceProfile> LocalOffer::profiles() const
{
    std::vector<LocalDeviceProfile> out;
    if (!enabled || !credentialProfiles)
        return out;
    for (const QString& w : *credentialProfiles)
        if (const std::optional<LocalDeviceProfile> p = localDeviceProfile(w))
            out.push_back(*p);
    return out;
}

LocalStaged LocalStaged::fromJson(const Json::Fields& f)
{
    // The text is parsed strictly, so a malformed address raises DecodeError with the field's path
    // instead of being repaired.
    const QString text = f.req<QString>("authorizeUrl");
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw DecodeError(f.path() + ".authorizeUrl: not an address");
    return LocalStaged{url};
}

