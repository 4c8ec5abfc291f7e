/*
 * Works out what a try page can show and offer for one company by reading store entries and the
 * page's choices, without writing to either. Folder answers build on each other: known() gathers
 * the work folders, folders() orders and shortens them, and pickedDir() and pickedFolder() choose
 * from that result. The way answers then combine the picked folder, its open request and the trial
 * state, with an active trial overriding what the page has picked. Text helpers at the end turn
 * folders and requests into display lines and steps. An empty optional generally means there is
 * nothing to say or no choice yet, so callers must not read it as a failure.
 */
#include "TryRules.h"

#include "Said.h"
#include "Store.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString quick = QStringLiteral("quick");
const QString room = QStringLiteral("room");

BaseDiff noDiff()
{
    return BaseDiff{};
}

} // namespace

QString word(QuickData data)
{
    return data == QuickData::test ? QStringLiteral("test") : QStringLiteral("live");
}

TryRules::TryRules(const Store& store, QString companyId, TryPageState page)
    : store_(store), id_(std::move(companyId)), page_(std::move(page))
{
}

const TrialStatus* TryRules::trial() const
{
    return store_.trials.entry(id_);
}

bool TryRules::trialActive() const
{
    const TrialStatus* t = trial();
    return t && t->isActive();
}

std::optional<TryActivity> TryRules::activity() const
{
    if (const TryActivity* a = store_.tryActivities.entry(id_))
        return *a;
    return std::nullopt;
}

// An active trial decides first, and any data value of it other than "test" counts as live. Next
// comes the page's own choice, then a trial entry that reports a test copy. With none of these the
// result stays empty rather than defaulting to live, so callers must handle "not chosen yet".
std::optional<QuickData> TryRules::dataNow() const
{
    const TrialStatus* t = trial();
    if (trialActive())
        return t->data == QStringLiteral("test") ? QuickData::test : QuickData::live;
    if (page_.quickData)
        return page_.quickData;
    if (t && t->testCopy.value_or(false))
        return QuickData::test;
    return std::nullopt;
}

// Reading means neither an answer nor a problem has arrived for this company; either one ends it.
bool TryRules::readingFolders() const
{
    return !store_.liveFolders.contains(id_) && !store_.liveFoldersProblem.contains(id_);
}

// A store that lists "try-change" as missing also ends the wait, since otherwise the page would
// stay in its reading state with no entry and no problem to end it.
bool TryRules::readingTrial() const
{
    return !trial() && !store_.trialProblems.contains(id_) && !store_.missing.contains(QStringLiteral("try-change"));
}

// The pointer leads into the store's entry, not to a copy, so use it at once and do not keep it
// across a store update.
const LiveFrame* TryRules::live() const
{
    const LiveFolders* entry = store_.liveFolders.entry(id_);
    return entry && entry->live ? &*entry->live : nullptr;
}

// Gives the version that folder comparisons may be held against. A reading problem wins even if an
// entry is also present, and a frame with a reason or without a commit does not count. known()
// drops all comparison data when this is empty.
std::optional<QString> TryRules::counted() const
{
    if (store_.liveFoldersProblem.contains(id_))
        return std::nullopt;
    const LiveFrame* frame = live();
    if (!frame || frame->reason || !frame->commit)
        return std::nullopt;
    return frame->version;
}

std::vector<FrameFolder> TryRules::known() const
{
    std::vector<FrameFolder> list;
    // An existing entry is final even if its folder list is empty; the store's general folder list
    // is used only when this company has no entry at all.
    if (const LiveFolders* entry = store_.liveFolders.entry(id_)) {
        const std::optional<QString> against = counted();
        for (const LiveFolder& f : entry->folders) {
            if (f.main)
                continue;
            FrameFolder folder;
            folder.dir = f.dir;
            folder.name = f.name;
            folder.branch = f.branch;
            folder.main = false;
            folder.changes = f.changes;
            folder.ready = f.ready;
            folder.changedAt = f.changedAt;
            folder.title = f.title;
            folder.titleFrom = f.titleFrom;
            folder.note = f.note;
            folder.noteProblem = f.noteProblem;
            if (against) {
                folder.base = f.base.value_or(noDiff());
                folder.commits = f.commits;
                // The version is attached only when both the diff and the commits were reported.
                // Without this test, a folder whose diff was merely filled in as empty would look
                // as if it had been compared.
                if (f.base && f.commits)
                    folder.against = against;
            }
            list.push_back(std::move(folder));
        }
        return list;
    }
    // These folders were not read for this company, so their diff, commits and compared version
    // are cleared before they are listed.
    for (const FrameFolder& f : store_.frameFolders()) {
        if (f.main)
            continue;
        FrameFolder folder = f;
        folder.base = noDiff();
        folder.commits = std::nullopt;
        folder.against = std::nullopt;
        list.push_back(std::move(folder));
    }
    return list;
}

std::vector<FrameFolder> TryRules::folders() const
{
    std::vector<FrameFolder> list = known();
    const bool dated = std::any_of(list.begin(), list.end(), [](const FrameFolder& f) { return f.changedAt.has_value(); });
    // Newest first, by comparing the date texts. Undated folders count as an empty text and sink
    // to the end, and the stable sort keeps equal ones in their incoming order. If no folder has a
    // date, the incoming order stays as it is.
    if (dated)
        std::stable_sort(list.begin(), list.end(), [](const FrameFolder& a, const FrameFolder& b) {
            return a.changedAt.value_or(QString()) > b.changedAt.value_or(QString());
        });

    std::optional<QString> currentDir;
    if (trialActive())
        currentDir = trial()->folder;
    else
        currentDir = page_.picked;
    // Looked up before the list is cut, so that a current folder further down can still be found.
    // The page's chosen folder steps in when the current one is unset or not listed.
    std::optional<FrameFolder> current;
    if (currentDir) {
        const auto it = std::find_if(list.begin(), list.end(), [&](const FrameFolder& f) { return f.dir == *currentDir; });
        if (it != list.end())
            current = *it;
    }
    if (!current && page_.chosen)
        current = page_.chosen;

    // At most five rows remain, plus the current folder if the cut removed it or it was never
    // listed. With eight folders and the seventh picked, the result is six rows with the picked
    // one first; if the third is picked, it keeps its place among five.
    if (list.size() > 5)
        list.resize(5);
    if (current && std::none_of(list.begin(), list.end(), [&](const FrameFolder& f) { return f.dir == current->dir; }))
        list.insert(list.begin(), *current);
    return list;
}

// The order is the active trial's folder, the page's pick, then the first row of folders(). That
// last step makes the newest dated folder the default, or the chosen folder when it was put in
// front.
std::optional<QString> TryRules::pickedDir() const
{
    if (trialActive())
        return trial()->folder ? trial()->folder : page_.picked;
    if (page_.picked)
        return page_.picked;
    const std::vector<FrameFolder> rows = folders();
    if (rows.empty())
        return std::nullopt;
    return rows.front().dir;
}

// Can be empty although pickedDir() has a value, because the directory may not be among the rows
// of folders().
std::optional<FrameFolder> TryRules::pickedFolder() const
{
    const std::optional<QString> dir = pickedDir();
    if (!dir)
        return std::nullopt;
    for (const FrameFolder& f : folders())
        if (f.dir == *dir)
            return f;
    return std::nullopt;
}

const SharedTestRoom* TryRules::sharedRoom() const
{
    const LiveFolders* entry = store_.liveFolders.entry(id_);
    return entry && entry->testRoom ? &*entry->testRoom : nullptr;
}

// The room is offered only when the company's places are read without a problem and its folder
// entry names a shared room.
std::optional<QString> TryRules::secondWay() const
{
    if (store_.places.contains(id_) && !store_.placesProblems.contains(id_) && sharedRoom())
        return room;
    return std::nullopt;
}

std::optional<TryRequest> TryRules::request() const
{
    const std::optional<FrameFolder> folder = pickedFolder();
    if (!folder || !folder->branch || !store_.tryRequests())
        return std::nullopt;
    // The list carries no other key: the branch alone finds the folder's request.
    for (const TryRequest& r : *store_.tryRequests())
        if (r.branch == *folder->branch)
            return r;
    return std::nullopt;
}

// An ended request counts as none, which puts the folder back under the ordinary room checks in
// blocked().
std::optional<TryRequest> TryRules::openRequest() const
{
    std::optional<TryRequest> r = request();
    if (r && r->ended)
        return std::nullopt;
    return r;
}

bool TryRules::canTryCompanyTest() const
{
    const LiveFolders* entry = store_.liveFolders.entry(id_);
    return entry && entry->companyTest.value_or(false);
}

// Returns the reason a way cannot be used; empty means nothing speaks against it, which includes
// an unknown way. The first matching reason wins, so the order of the checks decides what the user
// reads.
std::optional<QString> TryRules::blocked(const QString& way) const
{
    if (way == quick) {
        if (store_.missing.contains(QStringLiteral("try-change")))
            return QStringLiteral("This engine cannot run a quick look yet.");
        const TrialStatus* t = trial();
        // The store's own setting goes before the trial's report, which is asked only when the
        // store has none. An unknown value is not treated as off here.
        std::optional<bool> allowed = store_.quickLookAllowed();
        if (!allowed && t)
            allowed = t->allowed;
        if (allowed && !*allowed)
            return QStringLiteral(
                "Quick look is switched off on this computer. Turn on For Quorvane developers in Settings.");
        if (const QString* problem = store_.trialProblems.entry(id_))
            return QStringLiteral("Quick look could not be checked. ") + *problem;
        // Complains about a missing report only once reading is over, so quick look is not shown
        // as blocked while the trial is still being read.
        if (!readingTrial() && !store_.quickLookAllowed() && (!t || !t->allowed))
            return QStringLiteral("This engine did not report whether Quick look is on.");
        return std::nullopt;
    }
    if (way == room) {
        if (store_.missing.contains(QStringLiteral("try-request")))
            return QStringLiteral("This engine cannot request a try in the test room yet.");
        // An open request lifts the block before the folder is examined, so a request already made
        // stays reachable even if its folder has since gained open files or lost its note.
        if (openRequest())
            return std::nullopt;
        const std::optional<FrameFolder> folder = pickedFolder();
        if (!folder)
            return std::nullopt;
        if (!folder->branch || !folder->branch->startsWith(QStringLiteral("chg/")))
            return QStringLiteral("Only a change branch goes to the test room.");
        if (!folder->note)
            return QStringLiteral("Its branch has no note that says it is reviewed.");
        if (folder->note->state != QStringLiteral("ready"))
            return QStringLiteral("Its chat has not finished the review yet (In work).");
        if (folder->changes >= 1)
            return QStringLiteral("It has ") + Said::count(folder->changes, QStringLiteral("open file"))
                + QStringLiteral(", which a try would not carry.");
        return std::nullopt;
    }
    return std::nullopt;
}

// What is already running comes first: an active trial, then a starting one. The page's pick
// follows, but the room counts only while secondWay() still offers it. After that an open request
// leads to the room, and last comes the first way without a block, quick before room. Empty means
// no way is usable.
std::optional<QString> TryRules::wayNow() const
{
    if (trialActive())
        return trial()->way.value_or(quick);
    if (activity() == TryActivity::starting)
        return quick;
    const std::optional<QString> second = secondWay();
    // A picked quick look is returned even when it is blocked, so the caller still has to ask
    // blocked() for the reason.
    if (page_.way == quick)
        return quick;
    if (page_.way && second && *page_.way == *second)
        return second;
    if (openRequest() && second == room)
        return room;
    if (!blocked(quick))
        return quick;
    if (second && !blocked(*second))
        return second;
    return std::nullopt;
}

// Only live data can be blocked. An unset choice or the test copy passes, and so does a folder
// whose diff is empty.
std::optional<QString> TryRules::quickDataBlock(std::optional<QuickData> data) const
{
    if (data != QuickData::live)
        return std::nullopt;
    const std::optional<FrameFolder> folder = pickedFolder();
    if (!folder)
        return std::nullopt;
    const std::optional<QString> changes = FolderTexts::databaseChanges(*folder);
    if (!changes)
        return std::nullopt;
    return QStringLiteral("This folder has ") + *changes + QStringLiteral(" that differ from Live.");
}

// Explains why folders are not compared with Live. It stays empty both while there is no entry yet
// and when counted() has a version, so silence alone does not prove that a comparison exists.
std::optional<QString> TryRules::liveLine() const
{
    if (const QString* problem = store_.liveFoldersProblem.entry(id_))
        return *problem;
    const LiveFolders* entry = store_.liveFolders.entry(id_);
    if (!entry)
        return std::nullopt;
    if (!entry->live)
        return QStringLiteral("This engine does not hold the work folders against Live's release yet.");
    if (counted())
        return std::nullopt;
    if (entry->live->reason)
        return entry->live->reason;
    return QStringLiteral("Live's release could not be established.");
}

// A problem tied to a folder shows only while that folder is the picked one; a problem without a
// folder shows for whichever is picked.
std::optional<QString> TryRules::problemLine() const
{
    const TryProblem* problem = store_.tryProblems.entry(id_);
    if (!problem || (problem->folder && problem->folder != pickedDir()))
        return std::nullopt;
    return problem->line;
}

std::optional<QString> TryRules::trialLine() const
{
    const TrialStatus* t = trial();
    if (!t)
        return std::nullopt;
    QString subject;
    if (t->name)
        subject = *t->name;
    else if (t->folder)
        subject = QFileInfo(*t->folder).fileName();
    else
        subject = QStringLiteral("a work folder");
    const QString place = t->data == QStringLiteral("test") ? QStringLiteral("as unreleased code on the Test copy")
                                                           : QStringLiteral("as unreleased code on Live’s data");
    // If the start time yields no readable text, the sentence simply ends after the data part.
    const std::optional<QString> since = Said::when(t->since);
    return QStringLiteral("Trying ") + subject + QLatin1Char(' ') + place
        + (since ? QStringLiteral(" since ") + *since : QString()) + QLatin1Char('.');
}

namespace FolderTexts {

QString folderName(const FrameFolder& folder)
{
    QString dir = folder.dir;
    // The file name of a path ending in a slash is empty, so trailing slashes go first:
    // "/work/a//" gives "a". The length test keeps a lone "/" from being cut to nothing.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return QFileInfo(dir).fileName();
}

QString shownTitle(const FrameFolder& folder)
{
    return folder.title ? *folder.title : folderName(folder);
}

// A note, once present, decides alone: if it has neither an author nor a known state the result is
// empty, and the note problem and the commit hint are not tried.
std::optional<QString> whoLine(const FrameFolder& folder)
{
    if (folder.note) {
        std::optional<QString> state;
        if (folder.note->state == QStringLiteral("ready"))
            state = QStringLiteral("Reviewed, ready");
        else if (folder.note->state == QStringLiteral("work"))
            state = QStringLiteral("In work");
        QStringList parts;
        if (folder.note->by)
            parts << *folder.note->by;
        if (state)
            parts << *state;
        if (parts.isEmpty())
            return std::nullopt;
        return parts.join(QStringLiteral(" · "));
    }
    if (folder.noteProblem)
        return folder.noteProblem;
    if (folder.titleFrom == QStringLiteral("commit"))
        return QStringLiteral("No note: named by its first commit");
    return std::nullopt;
}

// Lists only the kinds that occur, in the order new, changed, missing. Two added files and one
// missing file give two parts joined by a comma; three empty lists give no text, which
// quickDataBlock() takes as no block.
std::optional<QString> databaseChanges(const FrameFolder& folder)
{
    QStringList parts;
    auto add = [&](const std::vector<QString>& list, const QString& word) {
        if (!list.empty())
            parts << Said::count(static_cast<qint64>(list.size()), word + QStringLiteral(" database file"));
    };
    add(folder.base.added, QStringLiteral("new"));
    add(folder.base.changed, QStringLiteral("changed"));
    add(folder.base.missing, QStringLiteral("missing"));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(", "));
}

} // namespace FolderTexts

namespace RoomTexts {

// Being in the room implies being merged, so a later step is never done before an earlier one.
// Stage "merged" gives done, done, running, waiting; a stage that is neither of the two known ones
// gives done, running, waiting, waiting.
std::vector<StreamRun::Step> requestSteps(const TryRequest& request)
{
    const bool inRoom = request.stage == QStringLiteral("test-room");
    const bool merged = inRoom || request.stage == QStringLiteral("merged");
    const QString asked = Said::when(request.askedAt).value_or(request.askedAt);
    std::vector<StreamRun::Step> steps;
    steps.push_back({QStringLiteral("asked"), QStringLiteral("done"), QStringLiteral("Asked ") + asked});
    steps.push_back({QStringLiteral("merged"), merged ? QStringLiteral("done") : QStringLiteral("running"),
        merged ? QStringLiteral("Merged into next") : QStringLiteral("Waits for its merge into next")});
    // The state follows the stage, while the wording follows whether room details are present.
    // Times that cannot be put into words are shown as they came.
    steps.push_back({QStringLiteral("candidate"),
        inRoom ? QStringLiteral("done") : (merged ? QStringLiteral("running") : QStringLiteral("waiting")),
        request.testRoom ? QStringLiteral("In the candidate ") + request.testRoom->version
                         : QStringLiteral("In the next candidate")});
    steps.push_back({QStringLiteral("room"), inRoom ? QStringLiteral("done") : QStringLiteral("waiting"),
        request.testRoom
            ? QStringLiteral("In the test room since ") + Said::when(request.testRoom->at).value_or(request.testRoom->at)
            : QStringLiteral("In the test room, for your look")});
    return steps;
}

} // namespace RoomTexts
