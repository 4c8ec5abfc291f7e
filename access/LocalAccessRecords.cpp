#include "LocalAccessRecords.h"

#include "LocalConnect.h"

namespace {
// Texts compare by canonical equivalence, as everywhere else.
bool same(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || same(*a, *b);
}
}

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

QString LocalAccessReading::shown() const
{
    if (draftState && !LocalConnect::connected().contains(state))
        return *draftState;
    return state;
}

std::optional<LocalDeviceProfile> LocalAccessReading::previousProfile() const
{
    if (draftProfile)
        return localDeviceProfile(*draftProfile);
    if (currentProfile)
        return localDeviceProfile(*currentProfile);
    return std::nullopt;
}

bool operator==(const LocalAccessReading& a, const LocalAccessReading& b)
{
    return same(a.state, b.state) && same(a.currentProfile, b.currentProfile)
        && same(a.draftProfile, b.draftProfile) && same(a.draftState, b.draftState)
        && a.canDiscover == b.canDiscover;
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

bool operator==(const LocalOffer& a, const LocalOffer& b)
{
    if (a.enabled != b.enabled || a.credentialProfiles.has_value() != b.credentialProfiles.has_value())
        return false;
    if (!a.credentialProfiles)
        return true;
    const auto& x = *a.credentialProfiles;
    const auto& y = *b.credentialProfiles;
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!same(x[i], y[i]))
            return false;
    return true;
}

LocalStaged LocalStaged::fromJson(const Json::Fields& f)
{
    const QString text = f.req<QString>("authorizeUrl");
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        throw DecodeError(f.path() + ".authorizeUrl: not an address");
    return LocalStaged{url};
}

bool operator==(const ConnectProblem& a, const ConnectProblem& b)
{
    return same(a.sentence, b.sentence) && same(a.shown, b.shown) && a.fresh == b.fresh;
}
