/*
 * Turns the JSON answer about a server's apps into plain records and works out the few facts the
 * pages need from them. AppsView::fromJson() is the outermost reader and asks for stacks, history
 * and keys by record type, as AppStack does for its own parts. The other methods only read the
 * finished records: they compare shas, pick commits, sum up containers and look up a key.
 */
#include "GateRecords.h"

#include <QStringList>

#include <algorithm>

AppReady AppReady::fromJson(const Json::Fields& f)
{
    // The braces fill the members by position, here and in the readers below, so the order must
    // match the struct's declaration. Adding or moving a member means changing both.
    return {f.req<bool>("deployKey"), f.req<bool>("frontendEnv"), f.req<QString>("problem")};
}

GateKey GateKey::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("name"), f.req<QString>("ability"), f.req<QString>("fingerprint"),
        f.req<std::vector<QString>>("verbs"), f.req<QString>("problem")};
}

AppPart AppPart::fromJson(const Json::Fields& f)
{
    // A field read with opt lands in an optional member, so its absence stays distinct from an
    // empty text.
    return {f.req<QString>("sha"), f.opt<QString>("since"), f.opt<QString>("by")};
}

AppCommit AppCommit::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("sha"), f.req<QString>("subject"), f.opt<QString>("at"), f.opt<QString>("by")};
}

AppEarlier AppEarlier::fromJson(const Json::Fields& f)
{
    return {f.req<std::vector<AppCommit>>("backend"), f.req<std::vector<AppCommit>>("frontend")};
}

AppContainer AppContainer::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("name"), f.req<QString>("state"), f.req<QString>("health")};
}

AppHold AppHold::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("by"), f.opt<QString>("since"), f.req<QString>("why")};
}

AppLast AppLast::fromJson(const Json::Fields& f)
{
    // All seven members are of the same type: swapping two of them would still compile and put the
    // values in the wrong places.
    return {f.req<QString>("verb"), f.req<QString>("part"), f.req<QString>("sha"), f.req<QString>("result"),
        f.req<QString>("at"), f.req<QString>("by"), f.req<QString>("reason")};
}

AppDeploy AppDeploy::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("at"), f.req<QString>("event"), f.req<QString>("verb"), f.req<QString>("stack"),
        f.req<QString>("part"), f.req<QString>("sha"), f.req<QString>("key"), f.req<QString>("result"),
        f.req<QString>("reason")};
}

QString AppStack::name() const
{
    if (slug.isEmpty())
        return slug;
    // Only the first character changes: "my-shop" becomes "My-shop".
    return slug.left(1).toUpper() + slug.mid(1);
}

bool AppStack::same(const std::optional<QString>& a, const std::optional<QString>& b)
{
    // Every string starts with the empty one, so without the empty checks a blank sha would match
    // any commit.
    if (!a || !b || a->isEmpty() || b->isEmpty())
        return false;
    return a->startsWith(*b) || b->startsWith(*a);
}

std::optional<AppCommit> AppStack::newer() const
{
    if (commits.empty())
        return std::nullopt;
    // The front of the list is taken as the newest. Only the backend is compared; with no backend,
    // or one with an empty sha, the commit is returned.
    const AppCommit& first = commits.front();
    if (backend && same(backend->sha, first.sha))
        return std::nullopt;
    return first;
}

const std::vector<AppCommit>& AppStack::earlierOf(const QString& part) const
{
    // Returns a reference into this stack, so it must not outlive it. "both" gives the backend's
    // list.
    return part == QLatin1String("frontend") ? earlier.frontend : earlier.backend;
}

QString AppStack::containersLine() const
{
    if (containers.empty())
        return QStringLiteral("None listed");
    const auto isRunning = [](const AppContainer& c) { return c.state == QLatin1String("running"); };
    // A container is bad when it does not run or is "unhealthy"; an empty or other health does not
    // count against a running one. Say one is fine, web runs but is unhealthy, and db has exited
    // with no health: the line reads "2 of 3 running · web unhealthy, db exited".
    const auto isBad = [&](const AppContainer& c) { return !isRunning(c) || c.health == QLatin1String("unhealthy"); };
    const auto running = std::count_if(containers.begin(), containers.end(), isRunning);
    QStringList bad;
    for (const AppContainer& c : containers)
        if (isBad(c))
            bad << c.name + ' ' + (c.health.isEmpty() ? c.state : c.health);
    if (!bad.isEmpty())
        return QString::number(running) + " of " + QString::number(containers.size()) + " running · "
            + bad.join(QStringLiteral(", "));
    // Reached only when none is bad, so the running count is also the total.
    return QString::number(running) + " running, all fine";
}

AppStack AppStack::fromJson(const Json::Fields& f)
{
    AppStack s;
    s.slug = f.req<QString>("slug");
    s.branch = f.opt<QString>("branch");
    s.backend = f.opt<AppPart>("backend");
    s.frontend = f.opt<AppPart>("frontend");
    s.earlier = f.req<AppEarlier>("earlier");
    s.held = f.opt<AppHold>("held");
    s.last = f.opt<AppLast>("last");
    s.containers = f.req<std::vector<AppContainer>>("containers");
    s.commits = f.req<std::vector<AppCommit>>("commits");
    return s;
}

std::optional<GateKey> AppsView::personKey(const std::optional<QString>& fingerprint) const
{
    // Without a fingerprint or a key list there is nothing to match. An absent list and an empty
    // one end the same way.
    if (!fingerprint || !keys)
        return std::nullopt;
    for (const GateKey& key : *keys)
        if (key.fingerprint == *fingerprint && key.ability == QLatin1String("person"))
            return key;
    return std::nullopt;
}

AppsView AppsView::fromJson(const Json::Fields& f)
{
    AppsView v;
    v.gate = f.opt<QString>("gate");
    v.full = f.req<bool>("full");
    v.ready = f.opt<AppReady>("ready");
    v.stacks = f.req<std::vector<AppStack>>("stacks");
    v.history = f.req<std::vector<AppDeploy>>("history");
    v.keys = f.opt<std::vector<GateKey>>("keys");
    v.keysError = f.req<QString>("keysError");
    return v;
}

QString shortSha(const QString& sha)
{
    return sha.left(7);
}
