/*
 * Builds the status records out of parsed JSON and answers simple questions about a company from
 * the fields it holds. Decoding runs top down: ControlStatus::fromJson asks for its lists, each
 * nested record is named as the type to req or opt, and a fromJson here turns that object into a
 * record. req marks what the engine must send, opt what it may leave out. No state is shared
 * between calls, and the questions are computed anew from the record's current fields.
 */
#include "CompanyRecords.h"
#include "ControlStatus.h"
#include "ServerLine.h"

#include <QTextBoundaryFinder>

// The unnamed first parameter only picks the overload by type; its value is ignored. Matching is
// exact and case-sensitive, so "Running" gives nullopt just like an unknown word.
std::optional<CompanyState> enumFromWord(CompanyState, const QString& word)
{
    if (word == u"stopped")
        return CompanyState::stopped;
    if (word == u"starting")
        return CompanyState::starting;
    if (word == u"running")
        return CompanyState::running;
    if (word == u"problem")
        return CompanyState::problem;
    if (word == u"external")
        return CompanyState::external;
    return std::nullopt;
}

QString word(CompanyState state)
{
    // Without a default case a compiler can warn when a new state has no word; a value outside the
    // enumerators falls through to a null string.
    switch (state) {
    case CompanyState::stopped: return QStringLiteral("stopped");
    case CompanyState::starting: return QStringLiteral("starting");
    case CompanyState::running: return QStringLiteral("running");
    case CompanyState::problem: return QStringLiteral("problem");
    case CompanyState::external: return QStringLiteral("external");
    }
    return {};
}

StartProgress StartProgress::fromJson(const Json::Fields& f)
{
    // Brace lists fill fields by position, so the order must follow the struct. step and of share
    // a type: swapped, 3 of 6 would become 6 of 3 without a compile error.
    return {f.req<qint64>("step"), f.req<qint64>("of"), f.req<QString>("line"), f.opt<qint64>("live"),
        f.opt<qint64>("floor")};
}

TunnelInfo TunnelInfo::fromJson(const Json::Fields& f)
{
    return {f.opt<QString>("reason"), f.opt<QString>("since"), f.opt<QString>("retryAt")};
}

Ports Ports::fromJson(const Json::Fields& f)
{
    return {f.req<qint64>("app"), f.req<qint64>("studio")};
}

ReleaseInfo ReleaseInfo::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("version"), f.req<QString>("dir"), f.opt<QString>("createdAt")};
}

Versions Versions::fromJson(const Json::Fields& f)
{
    return {f.req<std::vector<ReleaseInfo>>("newer"), f.req<std::vector<ReleaseInfo>>("earlier")};
}

TestData TestData::fromJson(const Json::Fields& f)
{
    return {f.req<bool>("here"), f.req<qint64>("kept")};
}

GitFacts GitFacts::fromJson(const Json::Fields& f)
{
    // ahead and behind stay empty when not reported, which keeps unknown apart from a real 0.
    return {f.opt<QString>("branch"), f.req<qint64>("changed"), f.opt<qint64>("ahead"), f.opt<qint64>("behind"),
        f.opt<QString>("remote")};
}

NewsItem NewsItem::fromJson(const Json::Fields& f)
{
    // All six are strings, so only the order here ties each key to its field.
    return {f.req<QString>("kind"), f.req<QString>("app"), f.req<QString>("name"), f.req<QString>("change"),
        f.req<QString>("who"), f.req<QString>("state")};
}

NewsDay NewsDay::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("day"), f.req<std::vector<NewsItem>>("items")};
}

KeptCopy KeptCopy::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("at"), f.req<std::vector<QString>>("base")};
}

WorkshopFolder WorkshopFolder::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("dir"), f.req<QString>("name"), f.opt<QString>("branch"), f.req<bool>("main"),
        f.opt<KeptCopy>("kept")};
}

Company Company::fromJson(const Json::Fields& f)
{
    // Assigned by name rather than by position, so the order here need not match the struct.
    Company c;
    c.id = f.req<QString>("id");
    c.name = f.req<QString>("name");
    c.dir = f.req<QString>("dir");
    c.kind = f.req<QString>("kind");
    c.apps = f.req<std::vector<QString>>("apps");
    c.installed = f.req<QString>("installed");
    c.mode = f.req<QString>("mode");
    c.canWorkshop = f.req<bool>("canWorkshop");
    c.state = f.req<CompanyState>("state");
    c.since = f.opt<QString>("since");
    c.problem = f.opt<QString>("problem");
    c.startedBy = f.opt<QString>("startedBy");
    c.ports = f.req<Ports>("ports");
    c.versions = f.req<Versions>("versions");
    c.testData = f.req<TestData>("testData");
    c.git = f.req<GitFacts>("git");
    c.news = f.req<std::vector<NewsDay>>("news");
    c.waiting = f.opt<QString>("waiting");
    c.folder = f.opt<WorkshopFolder>("folder");
    c.companyDataOnly = f.opt<bool>("companyDataOnly");
    c.localReleaseTest = f.opt<bool>("localReleaseTest");
    c.localPreview = f.opt<bool>("localPreview");
    c.previewData = f.opt<QString>("previewData");
    c.webOrigin = f.opt<QString>("webOrigin");
    c.tunnel = f.opt<TunnelInfo>("tunnel");
    c.start = f.opt<StartProgress>("start");
    c.local = f.opt<bool>("local");
    return c;
}

bool Company::isLive() const
{
    // Only stopped and problem are not live.
    return state == CompanyState::starting || state == CompanyState::running || state == CompanyState::external;
}

bool Company::inWorkshop() const
{
    return mode == u"workshop";
}

bool Company::usesLocalDevice() const
{
    // Workshop mode overrides both flags, and a missing flag counts as false: mode "workshop" with
    // companyDataOnly true gives false.
    return !inWorkshop() && (companyDataOnly.value_or(false) || localReleaseTest.value_or(false));
}

bool Company::waitsForCompanyData() const
{
    // With companyDataOnly true outside the workshop, a missing local counts as false, so the
    // answer stays true until local is true.
    return companyDataOnly.value_or(false) && !inWorkshop() && !local.value_or(false);
}

bool Company::isTestbed() const
{
    return kind == u"testbed";
}

QString Company::initial() const
{
    if (name.isEmpty())
        return QStringLiteral("?");
    // One user-perceived character, so "é" written as e + accent stays whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    // The finder starts at 0, so this is the end of the first character: 1 for "acme", giving "A".
    // It returns -1 if it finds no boundary, and then the whole name is used.
    const qsizetype end = finder.toNextBoundary();
    return name.left(end > 0 ? end : name.size()).toUpper();
}

Company::Dot Company::dot() const
{
    switch (state) {
    case CompanyState::stopped: return Dot::tertiaryLabel;
    case CompanyState::starting: return Dot::orange;
    case CompanyState::problem: return Dot::red;
    case CompanyState::running:
    case CompanyState::external: return Dot::green;
    }
    return Dot::tertiaryLabel;
}

OldCopy OldCopy::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("company"), f.req<QString>("dir"), f.opt<qint64>("running"),
        f.req<std::vector<QString>>("differs"), f.req<std::vector<QString>>("data")};
}

GateLine GateLine::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("user")};
}

ServerLine ServerLine::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("id"), f.req<QString>("name"), f.req<QString>("host"), f.opt<QString>("surveyedAt"),
        f.opt<qint64>("needsWork"), f.opt<GateLine>("gate")};
}

ControlStatus ControlStatus::fromJson(const Json::Fields& f)
{
    ControlStatus s;
    s.v = f.req<qint64>("v");
    s.frame = f.opt<QString>("frame");
    s.frameVersion = f.opt<QString>("frameVersion");
    s.quickLookAllowed = f.opt<bool>("quickLookAllowed");
    s.companies = f.req<std::vector<Company>>("companies");
    s.oldCopies = f.req<std::vector<OldCopy>>("oldCopies");
    // Optional, so an answer without a server list differs from one with an empty list.
    s.servers = f.opt<std::vector<ServerLine>>("servers");
    s.registrationProblems = f.opt<std::vector<QString>>("registrationProblems");
    return s;
}
