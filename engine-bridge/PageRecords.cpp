/*
 * Turns the engine's JSON answers about folders, trial requests, help, logs and setup into plain
 * records. Each fromJson reads its own keys and asks for a nested record by its type, so
 * LiveFolders is built from the inside out: its folders, live frame and requests are decoded while
 * its own fields are being filled. Fields read with req belong to the answer's contract; those
 * read with opt may be missing and stay empty optionals. The readers share no state.
 */
#include "FolderRecords.h"
#include "HelpLogRecords.h"
#include "SetupRecords.h"

// The three lists have one type and are matched to the members by position, so swapping two of
// them would still compile and report added entries as changed.
BaseDiff BaseDiff::fromJson(const Json::Fields& f)
{
    return {f.req<std::vector<QString>>("added"), f.req<std::vector<QString>>("changed"),
        f.req<std::vector<QString>>("missing")};
}

ChangeNote ChangeNote::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("title"), f.opt<QString>("by"), f.opt<QString>("state"), f.opt<QString>("look")};
}

// The parameters carry the members' names: in the initialiser list the name outside the brackets
// is the member, the one inside is the parameter. Texts and records are moved from, so code added
// to the body must read the members through this->. Neighbours such as against and title share a
// type, so a caller who swaps them gets no compile error.
FrameFolder::FrameFolder(QString dir, QString name, std::optional<QString> branch, bool main, qint64 changes,
    bool ready, BaseDiff base, std::optional<qint64> commits, std::optional<QString> changedAt,
    std::optional<QString> against, std::optional<QString> title, std::optional<QString> titleFrom,
    std::optional<ChangeNote> note, std::optional<QString> noteProblem)
    : dir(std::move(dir)), name(std::move(name)), branch(std::move(branch)), main(main), changes(changes),
      ready(ready), base(std::move(base)), commits(commits), changedAt(std::move(changedAt)),
      against(std::move(against)), title(std::move(title)), titleFrom(std::move(titleFrom)), note(std::move(note)),
      noteProblem(std::move(noteProblem))
{
}

// Starts from a default record and assigns by name, so neighbours of the same type cannot be mixed
// up by position. base is required here but optional in LiveFolder.
FrameFolder FrameFolder::fromJson(const Json::Fields& f)
{
    FrameFolder d;
    d.dir = f.req<QString>("dir");
    d.name = f.req<QString>("name");
    d.branch = f.opt<QString>("branch");
    d.main = f.req<bool>("main");
    d.changes = f.req<qint64>("changes");
    d.ready = f.req<bool>("ready");
    d.base = f.req<BaseDiff>("base");
    d.commits = f.opt<qint64>("commits");
    d.changedAt = f.opt<QString>("changedAt");
    d.against = f.opt<QString>("against");
    d.title = f.opt<QString>("title");
    d.titleFrom = f.opt<QString>("titleFrom");
    d.note = f.opt<ChangeNote>("note");
    d.noteProblem = f.opt<QString>("noteProblem");
    return d;
}

FrameFolders FrameFolders::fromJson(const Json::Fields& f)
{
    return {f.req<std::vector<FrameFolder>>("folders")};
}

// Asks for the same keys as FrameFolder except against. The two readers share no code, so a key
// added to one has to be added to the other by hand.
LiveFolder LiveFolder::fromJson(const Json::Fields& f)
{
    LiveFolder d;
    d.dir = f.req<QString>("dir");
    d.name = f.req<QString>("name");
    d.branch = f.opt<QString>("branch");
    d.main = f.req<bool>("main");
    d.changes = f.req<qint64>("changes");
    d.ready = f.req<bool>("ready");
    d.base = f.opt<BaseDiff>("base");
    d.commits = f.opt<qint64>("commits");
    d.changedAt = f.opt<QString>("changedAt");
    d.title = f.opt<QString>("title");
    d.titleFrom = f.opt<QString>("titleFrom");
    d.note = f.opt<ChangeNote>("note");
    d.noteProblem = f.opt<QString>("noteProblem");
    return d;
}

// Only company and fresh are required. A frame with neither version nor commit still decodes, so
// users of the record must check for them.
LiveFrame LiveFrame::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("company"), f.opt<QString>("room"), f.opt<QString>("version"), f.opt<QString>("commit"),
        f.req<bool>("fresh"), f.opt<QString>("verifiedAt"), f.opt<QString>("reason")};
}

// The time stays the text that was sent; Said::date turns such a text into a moment.
TryRequest::Answer TryRequest::Answer::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("word"), f.req<QString>("at")};
}

TryRequest::Room TryRequest::Room::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("version"), f.req<QString>("at")};
}

TryRequest::Ended TryRequest::Ended::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("how"), f.req<QString>("version"), f.req<QString>("at")};
}

// answer, testRoom and ended may each be absent independently. stage is taken as the word sent,
// not derived from them.
TryRequest TryRequest::fromJson(const Json::Fields& f)
{
    TryRequest r;
    r.branch = f.req<QString>("branch");
    r.commit = f.req<QString>("commit");
    r.folder = f.req<QString>("folder");
    r.title = f.req<QString>("title");
    r.by = f.opt<QString>("by");
    r.company = f.req<QString>("company");
    r.askedAt = f.req<QString>("askedAt");
    r.answer = f.opt<Answer>("answer");
    r.testRoom = f.opt<Room>("testRoom");
    r.ended = f.opt<Ended>("ended");
    r.stage = f.req<QString>("stage");
    r.head = f.opt<QString>("head");
    return r;
}

SharedTestRoom SharedTestRoom::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("room"), f.opt<QString>("address")};
}

// An absent requests list stays distinct from an empty one, and companyTest has three outcomes:
// true, false and not given.
LiveFolders LiveFolders::fromJson(const Json::Fields& f)
{
    return {f.req<std::vector<LiveFolder>>("folders"), f.opt<LiveFrame>("live"),
        f.opt<std::vector<TryRequest>>("requests"), f.opt<SharedTestRoom>("testRoom"), f.opt<bool>("companyTest")};
}

HelpAnswer HelpAnswer::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("file"), f.req<QString>("brief")};
}

LogLines LogLines::fromJson(const Json::Fields& f)
{
    return {f.req<std::vector<QString>>("lines")};
}

SetupCheck SetupCheck::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("id"), f.req<QString>("label"), f.req<bool>("ok"), f.req<QString>("detail"),
        f.opt<QString>("fix")};
}

ClonedFolder ClonedFolder::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("dir")};
}

CompanySetupAction CompanySetupAction::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("surface"), f.opt<std::vector<QString>>("args"), f.opt<QString>("location")};
}

CompanySetupStep CompanySetupStep::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("id"), f.req<QString>("label"), f.req<QString>("state"), f.req<QString>("kind"),
        f.req<QString>("detail"), f.opt<CompanySetupAction>("action")};
}

// next is decoded from its own key, not looked up in steps, so it is a separate copy: changing one
// leaves the other as it was.
CompanySetupResult CompanySetupResult::fromJson(const Json::Fields& f)
{
    return {f.req<QString>("company"), f.req<QString>("dir"), f.req<bool>("prepared"), f.req<bool>("localReady"),
        f.req<std::vector<CompanySetupStep>>("steps"), f.opt<CompanySetupStep>("next")};
}
