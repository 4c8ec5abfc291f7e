/*
 * Derives facts about one company from its raw records: its local state and address, its address
 * and version on Live, the changes on either side and the update to offer. Nothing is cached, so
 * each call reflects the fields as they are now. The running check builds on the local state, and
 * both change queries go through the same relation lookup. The facts about Live try several
 * sources in a fixed order and give nothing when none of them serves.
 */
#include "CompanyFacts.h"

#include "Semver.h"

#include <QRegularExpression>

namespace {

bool trialActive(const std::optional<TrialStatus>& trial)
{
    return trial && trial->isActive();
}

// The first of several rows with the same label wins. The pointer leads into the place's own rows,
// so it holds only while they stay unchanged.
const PlaceRow* firstRow(const PlaceView& place, QLatin1String label)
{
    for (const PlaceRow& row : place.rows)
        if (row.label == label)
            return &row;
    return nullptr;
}

// The host of an address text; none when it does not parse or names no host.
std::optional<QString> hostOf(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return url.host();
}

// Returns a reference to one of its arguments, so callers must pass optionals that outlive its
// use, not temporaries.
const std::optional<QString>& firstPresent(const std::optional<QString>& a, const std::optional<QString>& b)
{
    return a ? a : b;
}

std::optional<Relation> relationOf(const ChangesState& changes)
{
    if (changes.kind() != ChangesState::Kind::value || !changes.answer())
        return std::nullopt;
    return enumFromWord(Relation{}, changes.answer()->relation);
}

} // namespace

// The first parameter only picks the overload; its value is ignored. A word outside the list gives
// nothing, which differs from the word "unknown".
std::optional<Relation> enumFromWord(Relation, const QString& word)
{
    if (word == u"same")
        return Relation::same;
    if (word == u"ahead")
        return Relation::ahead;
    if (word == u"behind")
        return Relation::behind;
    if (word == u"both")
        return Relation::both;
    if (word == u"unknown")
        return Relation::unknown;
    return std::nullopt;
}

QString word(Relation relation)
{
    switch (relation) {
    case Relation::same: return QStringLiteral("same");
    case Relation::ahead: return QStringLiteral("ahead");
    case Relation::behind: return QStringLiteral("behind");
    case Relation::both: return QStringLiteral("both");
    case Relation::unknown: return QStringLiteral("unknown");
    }
    return QStringLiteral("unknown");
}

HereState CompanyFacts::here() const
{
    switch (company.state) {
    case CompanyState::starting:
        return HereState::starting;
    case CompanyState::running:
        // Checked before the trial, so a trial company whose start still goes on shows as
        // starting.
        if (startGoesOn())
            return HereState::starting;
        return trialActive(trial) ? HereState::trial : HereState::running;
    case CompanyState::external:
        return trialActive(trial) ? HereState::trial : HereState::running;
    case CompanyState::stopped:
    case CompanyState::problem:
        break;
    }
    const bool device = company.usesLocalDevice();
    // In a local release test a missing reading counts as not connected too, and this outranks a
    // problem. For other companies a problem comes first, even when the device is known to be
    // disconnected.
    if (company.localReleaseTest.value_or(false) && device && connected != true)
        return HereState::notConnected;
    if (company.state == CompanyState::problem)
        return HereState::problem;
    // Without a reading nothing is known yet: that alone does not make it not connected.
    if (device && connected == false)
        return HereState::notConnected;
    return HereState::stopped;
}

bool CompanyFacts::isRunning() const
{
    const HereState h = here();
    return h == HereState::starting || h == HereState::running || h == HereState::trial;
}

bool CompanyFacts::startGoesOn() const
{
    return company.state == CompanyState::running && company.start && !company.tunnel && !accessEnded;
}

QString CompanyFacts::hereAddress() const
{
    // An origin without a usable host falls through to the port forms below. With id "acme" and
    // studio port 4000 those give acme.localhost:4000 or localhost:4000.
    if (company.webOrigin)
        if (const std::optional<QString> host = hostOf(*company.webOrigin))
            return *host;
    const QString port = QString::number(company.ports.studio);
    if (company.local.value_or(false) || company.usesLocalDevice())
        return company.id + QStringLiteral(".localhost:") + port;
    return QStringLiteral("localhost:") + port;
}

bool CompanyFacts::liveOnline() const
{
    // A missing ok counts as not online.
    return live && live->ok.value_or(false) && !live->pending;
}

std::optional<QUrl> CompanyFacts::liveURL() const
{
    if (!live)
        return std::nullopt;
    // The first text present decides alone: if it does not parse, the later ones are not tried.
    const std::optional<QString>& text = firstPresent(firstPresent(live->appUrl, live->studioUrl), live->link);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> CompanyFacts::liveVersion() const
{
    const auto offered = [this]() -> std::optional<QString> {
        if (choices)
            return choices->live;
        return std::nullopt;
    };
    if (!live)
        return offered();
    // A verified release is used as it stands, the last status only when its version is not empty,
    // and the row only when a version is found in its text. The version from the choices comes
    // last.
    if (live->verifiedRelease)
        return live->verifiedRelease->version;
    if (live->lastStatus && !live->lastStatus->version.isEmpty())
        return live->lastStatus->version;
    if (const PlaceRow* row = firstRow(*live, QLatin1String("Version"))) {
        if (std::optional<QString> version = Semver::findIn(row->value))
            return version;
    }
    return offered();
}

std::optional<QString> CompanyFacts::liveHost() const
{
    if (!live)
        return std::nullopt;
    if (const PlaceRow* row = firstRow(*live, QLatin1String("Address"))) {
        // A value of "one, two" gives "one". An empty first part falls through to the addresses
        // below.
        const QString first = row->value.section(QStringLiteral(", "), 0, 0);
        if (!first.isEmpty())
            return first;
    }
    const std::optional<QString>& text = firstPresent(live->appUrl, live->studioUrl);
    if (!text)
        return std::nullopt;
    return hostOf(*text);
}

std::optional<ChangeSide> CompanyFacts::builtHere() const
{
    const std::optional<Relation> relation = relationOf(changes);
    // A relation exists only when there is an answer, so the answer can be read here without
    // another check. With "both", this side and the Live side are each reported by their own
    // method.
    if (relation == Relation::ahead || relation == Relation::both)
        return changes.answer()->here;
    return std::nullopt;
}

std::optional<ChangeSide> CompanyFacts::newerOnLive() const
{
    const std::optional<Relation> relation = relationOf(changes);
    if (relation == Relation::behind || relation == Relation::both)
        return changes.answer()->live;
    return std::nullopt;
}

std::optional<VersionChoice> CompanyFacts::update() const
{
    if (!choices)
        return std::nullopt;
    // Points into the choices during the search; the winner is copied on return.
    const VersionChoice* best = nullptr;
    for (const VersionChoice& choice : choices->choices) {
        if (choice.current)
            continue;
        if (choice.runs != u"live-first" && choice.runs != u"company-data")
            continue;
        // With 1.2.0 installed and 1.3.0 and 1.4.0 on offer, 1.3.0 is held first and 1.4.0 then
        // replaces it. If later contains 1.4.0, the result stays 1.3.0.
        if (!Semver::newer(choice.version, company.installed) || later.contains(choice.version))
            continue;
        // Only a strictly newer one replaces the held one: among equals the first stays.
        if (!best || Semver::newer(choice.version, best->version))
            best = &choice;
    }
    if (!best)
        return std::nullopt;
    return *best;
}
