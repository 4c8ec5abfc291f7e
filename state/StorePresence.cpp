/*
 * Turns a company's facts, its device access and the store's open requests into one Presence: the
 * point, words, line, actions and click or hold behaviour to show. presence() keeps the result for
 * listed companies until changeCount_ moves and leaves the work to workedPresence(). That method
 * sets the Live word, lets a running connect override the company's state, otherwise picks by
 * facts.here(), and finally lets stop, restart and start requests replace the result.
 * accessPresence(), connectFailed() and startingOverride() build the presences that several of
 * these branches share.
 */
#include "Store.h"

#include <functional>
#include <algorithm>
#include <limits>

namespace {

using Need = LocalNeed::Kind;
using Action = PresenceAction;

const QString stopped = QStringLiteral("Stopped");
const QString needsYou = QStringLiteral("Needs you");
const QString liveUpdatingLine = QStringLiteral("Live is updating. Start once it is done.");

int toInt(qint64 value)
{
    return int(std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The engine counts start steps from 1. A count below 1 says nothing, so it shows as a start
// without steps; a step outside the count is held at its ends.
PointState startingPoint(const std::optional<StartProgress>& start)
{
    if (!start || start->of < 1)
        return PointState::starting(0, 1);
    const int of = toInt(start->of);
    // Turns the counted step into steps done: step 3 of 5 gives 2 of 5, step 0 gives 0 and step 9
    // gives 4. The check above keeps of - 1 from falling below the lower bound.
    return PointState::starting(toInt(std::clamp<qint64>(start->step - 1, 0, of - 1)), of);
}

QString notConnectedLine(const Company& company)
{
    return QStringLiteral("This computer is not connected to ") + company.name + QStringLiteral(" yet.");
}

// The presence for what the user has to do about this computer's device access; none when
// nothing is to be done.
std::optional<Presence> accessPresence(const Company& company, LocalNeed need, LiveWord live)
{
    Presence p;
    p.live = live;
    switch (need.kind) {
    case Need::confirm:
        p.point = PointState::needsYou(0, 1);
        p.word = needsYou;
        p.listWord = QStringLiteral("Confirm in browser");
        p.line = need.restage ? QStringLiteral("The request needs your browser again.")
                              : QStringLiteral("Confirm the request in your browser.");
        p.actions = {Action::openBrowser, Action::freshRequest};
        break;
    case Need::connect:
        p.point = PointState::needsYou(0, 1);
        p.word = needsYou;
        p.line = notConnectedLine(company);
        p.actions = {Action::connect};
        break;
    case Need::connectAgain:
        p.point = PointState::needsYou(0, 1);
        p.word = needsYou;
        p.listWord = QStringLiteral("Approval ended");
        p.line = QStringLiteral("This computer's approval on Live ended.");
        p.actions = {Action::connectAgain};
        break;
    case Need::waitingForOwner:
        p.point = PointState::stopped();
        p.word = QStringLiteral("Waiting");
        p.line = QStringLiteral("Waiting for an owner to confirm this computer.");
        p.actions = {Action::freshRequest};
        break;
    case Need::preparing:
        p.point = PointState::stopped();
        p.word = QStringLiteral("Waiting");
        p.line = QStringLiteral("Live is preparing this computer's access.");
        break;
    case Need::unavailable:
        p.point = PointState::stopped();
        p.word = QStringLiteral("Not connected");
        p.line = QStringLiteral(
            "Live does not offer computer access yet. Ask the company administrator to turn it on.");
        break;
    case Need::setupFailed:
        p.point = PointState::needsYou(0, 1);
        p.word = needsYou;
        p.listWord = QStringLiteral("Setup failed");
        p.line = QStringLiteral("Live could not finish the setup.");
        p.actions = {Action::connectAgain};
        break;
    case Need::releaseRequired:
        p.point = PointState::needsYou(0, 1);
        p.word = needsYou;
        p.line = QStringLiteral("Live runs a newer Quorvane. Bring this Mac to Live's state first.");
        p.actions = {Action::getLive};
        break;
    case Need::releasePending:
        p.point = PointState::stopped();
        p.word = stopped;
        p.line = liveUpdatingLine;
        break;
    case Need::unknown:
        p.point = PointState::failed(0, 1);
        p.word = QStringLiteral("Could not read");
        p.line = QStringLiteral("Quorvane could not read this computer's access to Live.");
        p.actions = {Action::getHelp, Action::showLog};
        break;
    case Need::none:
        // Callers that dereference the result directly have to rule this kind out first, as
        // workedPresence() does by its case labels and conditions.
        return std::nullopt;
    }
    return p;
}

// The presence of a connect that failed.
Presence connectFailed(const ConnectProblem& problem, LocalNeed need, LiveWord live)
{
    Presence p;
    p.point = PointState::failed(0, 1);
    p.word = QStringLiteral("Could not connect");
    p.line = problem.sentence;
    p.actions = {Action::tryAgain, Action::getHelp, Action::showLog};
    // Offered beside the retry only while a request waits for a browser or an owner, and not when
    // the problem is already marked fresh.
    if ((need.kind == Need::confirm || need.kind == Need::waitingForOwner) && !problem.fresh)
        p.actions.push_back(Action::freshRequest);
    p.retriesConnect = true;
    p.live = live;
    return p;
}

QString startingLine(const Company& company)
{
    // The first text found wins: the engine's line for the start, then the problem, then what the
    // company waits for. Empty texts are passed over so that they do not leave the line blank.
    if (company.start && !company.start->line.isEmpty())
        return company.start->line;
    if (company.problem && !company.problem->isEmpty())
        return *company.problem;
    if (company.waiting == u"build")
        return QStringLiteral("Building the folder again");
    if (company.waiting == u"change")
        return QStringLiteral("Waiting for the next change");
    return QStringLiteral("Starting the app");
}

// Shown the moment a start is asked for, before the engine reports it.
Presence startingOverride(const Company& company, LiveWord live)
{
    const bool device = company.usesLocalDevice();
    Presence p;
    p.point = PointState::starting(0, device ? toInt(LocalStart::steps) : 1);
    p.word = QStringLiteral("Starting");
    p.line = device ? LocalStart::first : QString();
    p.holdCancels = true;
    p.live = live;
    return p;
}

} // namespace

Presence Store::presence(const Company& company) const
{
    const std::vector<Company>& listed = companies();
    // std::less orders pointers even when they belong to different arrays, which the built-in <
    // does not promise. The range test below needs that, as the company may be a copy from
    // anywhere.
    const std::less<const Company*> before;
    const Company* first = listed.data();
    // Only a listed company's own record is kept: any other copy may differ from it.
    if (listed.empty() || before(&company, first) || !before(&company, first + listed.size()))
        return workedPresence(company);
    // Anything workedPresence() reads has to move changeCount_ when it changes, or the kept
    // presence goes out of date. The size is compared too, so that the index below stays within
    // keptPresence_.
    if (keptPresenceCount_ != changeCount_ || keptPresence_.size() != listed.size()) {
        keptPresence_.assign(listed.size(), std::nullopt);
        keptPresenceCount_ = changeCount_;
    }
    std::optional<Presence>& kept = keptPresence_[std::size_t(&company - first)];
    if (!kept)
        kept = workedPresence(company);
    return *kept;
}

// Works the presence out anew from the store's present state. A later step can replace fields or
// the whole presence of an earlier one, so moving the steps changes which state wins.
Presence Store::workedPresence(const Company& company) const
{
    const QString& id = company.id;
    const CompanyFacts facts = this->facts(company);

    // acc is the shown word and decides need; cur prefers the state of the last reading. They can
    // differ, so the check for ended access looks at both.
    std::optional<QString> acc;
    if (const QString* shown = localAccess.entry(id))
        acc = *shown;
    const LocalNeed need = LocalConnect::need(acc);
    const std::optional<QString> cur = currentAccess(id);
    const ConnectPhase* phase = connecting.entry(id);
    // A problem counts only while the access it was recorded under is still shown.
    std::optional<ConnectProblem> problem;
    // Two empty optionals compare equal: a problem recorded while no access was shown counts until
    // a word arrives.
    if (const ConnectProblem* recorded = connectProblems.entry(id); recorded && recorded->shown == acc)
        problem = *recorded;

    // Step 1: the Live word and whether a start is allowed.
    LiveWord live = LiveWord::quiet;
    bool startPermitted = true;
    bool liveUpdating = false;
    const QSet<QString>& ended = LocalConnect::ended();
    // Ended access comes first, so a tunnel's reason is not reported for an approval that no
    // longer holds.
    if (ended.contains(acc.value_or(QString())) || ended.contains(cur.value_or(QString()))) {
        live = LiveWord::quiet;
    } else if (acc == u"release-pending") {
        live = LiveWord::updating;
        startPermitted = false;
        liveUpdating = true;
    } else if (company.tunnel) {
        const std::optional<QString>& reason = company.tunnel->reason;
        if (reason == u"access-refused")
            live = LiveWord::refused;
        else if (reason == u"key-unavailable")
            live = LiveWord::keyNotConfirmed;
        else
            live = LiveWord::noAnswer;
    }

    Presence p;
    p.live = live;

    // The phase's numeric value is the step out of 5, so the values of ConnectPhase matter.
    // Neither actions nor clickStarts is set, so a click does not start a company while it
    // connects.
    if (phase) {
        // Step 2: a running connect wins over the company's own state.
        p.point = PointState::starting(int(*phase), 5);
        p.word = QStringLiteral("Connecting");
        p.line = line(*phase);
    } else {
        // Step 3: by the state here.
        switch (facts.here()) {
        case HereState::notConnected:
            if (problem) {
                p = connectFailed(*problem, need, live);
            } else if (std::optional<Presence> access = accessPresence(company, need, live)) {
                p = std::move(*access);
            } else {
                p.point = PointState::needsYou(0, 1);
                p.word = needsYou;
                p.line = notConnectedLine(company);
                p.actions = {Action::connect};
            }
            break;

        case HereState::stopped:
            if (problem) {
                p = connectFailed(*problem, need, live);
            } else if (need.kind == Need::connectAgain) {
                // Of the access needs only this one replaces the whole stopped presence; a need
                // such as confirm still leaves the company startable by a click.
                p = *accessPresence(company, need, live);
            } else {
                p.point = PointState::stopped();
                p.word = stopped;
                if (liveUpdating) {
                    p.line = liveUpdatingLine;
                    p.live = LiveWord::updating;
                } else {
                    p.clickStarts = true;
                }
            }
            break;

        case HereState::starting:
            // A connect problem does not matter while it starts.
            p.point = startingPoint(company.start);
            p.word = QStringLiteral("Starting");
            p.line = startingLine(company);
            p.holdCancels = true;
            break;

        case HereState::running:
        case HereState::trial: {
            const bool change = facts.here() == HereState::trial;
            p.point = PointState::running();
            p.change = change;
            // The point stays running, since the app still is; connectFailed() would show it as
            // failed. A retry has to stop the app first, which stopsFirst tells.
            if (problem) {
                p.word = QStringLiteral("Could not connect");
                p.line = problem->sentence;
                p.actions = {Action::tryAgain, Action::getHelp, Action::showLog};
                p.holdStops = p.asksPerson = p.retriesConnect = p.stopsFirst = true;
                p.live = LiveWord::quiet;
                break;
            }
            // The first group leaves a running company as it is unless access ended or setup
            // failed; in the second, the access text takes the place of the address.
            switch (need.kind) {
            case Need::connect:
            case Need::connectAgain:
            case Need::unavailable:
            case Need::setupFailed:
            case Need::releaseRequired:
            case Need::releasePending:
            case Need::none:
                // accessEnded goes by the last reading's state, so it can hold while need, taken
                // from the shown word, says something else. With need connect and access not
                // ended, the company still shows as Running.
                if (facts.accessEnded || need.kind == Need::setupFailed) {
                    p.word = facts.accessEnded ? QStringLiteral("Approval ended") : needsYou;
                    p.line = change ? QStringLiteral("Connect again stops the change here first.")
                                    : QStringLiteral("Connect again stops it here first.");
                    p.actions = {Action::connectAgain};
                    p.holdStops = p.asksPerson = p.stopsFirst = true;
                    p.live = LiveWord::quiet;
                } else {
                    p.word = QStringLiteral("Running");
                    p.actions = {Action::open};
                    p.holdStops = true;
                    if (change) {
                        // facts.trial is read without a check, so here() has to give
                        // HereState::trial only when a trial is present.
                        const std::optional<QString>& name = facts.trial->name;
                        // A nameless trial reads better as a work folder than as nothing.
                        p.line = QStringLiteral("Running with change: ")
                            + (name && !name->isEmpty() ? *name : QStringLiteral("a work folder"));
                    } else {
                        p.line = facts.hereAddress();
                        p.lineIsAddress = true;
                    }
                }
                break;
            case Need::confirm:
            case Need::waitingForOwner:
            case Need::preparing:
            case Need::unknown: {
                // These four kinds each give a presence, so the result can be dereferenced. Its
                // fields are copied one by one to leave out its point, which would hide that the
                // company is running.
                const Presence access = *accessPresence(company, need, LiveWord::quiet);
                p.word = access.word;
                p.line = access.line;
                p.listWord = access.listWord;
                p.actions = access.actions;
                p.holdStops = p.asksPerson = p.stopsFirst = true;
                p.live = LiveWord::quiet;
                break;
            }
            }
            break;
        }

        case HereState::problem:
            if (problem) {
                p = connectFailed(*problem, need, live);
            } else if (need.kind == Need::none || need.kind == Need::releasePending || need.kind == Need::unknown) {
                // With these needs the failed start itself is shown; needs such as connect or
                // confirm show the access step instead.
                p.point = PointState::failed(0, 1);
                p.word = QStringLiteral("Could not start");
                p.line = company.problem ? *company.problem : QStringLiteral("It stopped while starting.");
                p.actions = {Action::tryAgain, Action::getHelp, Action::showLog};
                // False for release-pending: the actions remain, but a click does not start the
                // company while Live updates.
                p.clickStarts = startPermitted;
            } else {
                p = *accessPresence(company, need, live);
            }
            break;
        }
    }

    // Step 4: the store's own start, stop and restart requests show at once.
    if (const StopRequest* stop = stopRequests.entry(id)) {
        // A restart holds a stop request and a restart request together, so it shows as starting
        // from the outset rather than as stopping.
        if (restartRequests.contains(id))
            return startingOverride(company, p.live);
        // Built anew rather than changed from p, so the actions, line and flags of the earlier
        // state do not linger.
        Presence settling;
        settling.point = PointState::stopped();
        settling.word = *stop == StopRequest::cancel ? QStringLiteral("Cancelling") : QStringLiteral("Stopping");
        settling.settling = true;
        settling.clickStarts = p.live != LiveWord::updating;
        settling.live = p.live;
        return settling;
    }
    // Needs clickStarts, so the override ends by itself: once the company is reported as starting,
    // clickStarts is off and the real step count shows, even if the request is still recorded.
    if (p.clickStarts && startRequests.contains(id))
        return startingOverride(company, p.live);
    return p;
}
