/*
 * Turns the engine's JSON answers about a server into plain records, each type reading its own
 * fields by name. Fields are asked for with req, and only a server's survey is optional. The
 * Overview's words and sections are worked out from these records.
 */
#include "ServerRecords.h"

#include <algorithm>

ServerFinding ServerFinding::fromJson(const Json::Fields& f)
{
    // The braces fill the members by position, so this order must match the struct's. All three
    // are strings, and a swap would still compile.
    return {f.req<QString>("level"), f.req<QString>("title"), f.req<QString>("detail")};
}

ServerCheck ServerCheck::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("label"), f.req<bool>("done")};
}

ServerPerson ServerPerson::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("user"), f.req<QString>("how"), f.req<qint64>("keys"), f.req<QString>("logins")};
}

ServerRun ServerRun::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("label"), f.req<QString>("value"), f.req<QString>("detail"), f.req<bool>("warn")};
}

// Levels of "high", "medium" and "low" count as 2. The match is exact, so an unknown level counts
// as work too, and an empty list gives 0.
qint64 ServerSurvey::needsWork() const
{
    return std::count_if(findings.begin(), findings.end(),
        [](const ServerFinding& finding) { return finding.level != QLatin1String("low"); });
}

ServerSurvey ServerSurvey::fromJson(const Json::Fields& f)
{
    // Filled by member name, so the order is free here, but a member without a line would silently
    // keep its default.
    ServerSurvey s;
    s.at = f.req<QString>("at");
    s.asRoot = f.req<bool>("asRoot");
    s.host = f.req<QString>("host");
    s.os = f.req<QString>("os");
    s.cpus = f.req<qint64>("cpus");
    s.memory = f.req<QString>("memory");
    s.disk = f.req<QString>("disk");
    s.findings = f.req<std::vector<ServerFinding>>("findings");
    s.good = f.req<std::vector<QString>>("good");
    s.checks = f.req<std::vector<ServerCheck>>("checks");
    s.people = f.req<std::vector<ServerPerson>>("people");
    s.runs = f.req<std::vector<ServerRun>>("runs");
    return s;
}

ServerDetailData ServerDetailData::fromJson(const Json::Fields& f)
{
    ServerDetailData d;
    d.id = f.req<QString>("id");
    d.name = f.req<QString>("name");
    d.host = f.req<QString>("host");
    d.user = f.req<QString>("user");
    d.key = f.req<QString>("key");
    // Stays empty until there is a survey, which the Overview shows as "No survey yet".
    d.survey = f.opt<ServerSurvey>("survey");
    return d;
}

ServerNowData::Used ServerNowData::Used::fromJson(const Json::Fields& f)
{
    return {f.req<double>("used"), f.req<double>("total")};
}

ServerNowData::Containers ServerNowData::Containers::fromJson(const Json::Fields& f)
{
    return {f.req<qint64>("running"), f.req<qint64>("all"), f.req<qint64>("unhealthy")};
}

ServerNowData ServerNowData::fromJson(const Json::Fields& f)
{
    ServerNowData n;
    n.upDays = f.req<qint64>("upDays");
    n.load = f.req<double>("load");
    n.cpus = f.req<qint64>("cpus");
    n.memory = f.req<Used>("memory");
    n.disk = f.req<Used>("disk");
    // The count and the names are read separately and not checked against each other; failedText()
    // goes by the count.
    n.failed = f.req<qint64>("failed");
    n.failedUnits = f.req<std::vector<QString>>("failedUnits");
    n.containers = f.req<Containers>("containers");
    return n;
}
