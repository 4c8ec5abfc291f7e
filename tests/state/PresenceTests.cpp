/*
 * Checks what the store presents for one company: the point, its words, the offered actions and
 * what a click or hold does. Most tests are tables whose rows give a status JSON, changes to the
 * store's fields and the expected presence. The fixture clears the old fields, reports the
 * company, applies the changes in order and only then asks the store, because the answer draws on
 * both the report and those fields. The last two tests check that asking changes nothing and that
 * an answer does not lag behind a change.
 */
#include "CompanyStoreFixture.h"

#include <QSignalSpy>

#include <functional>
#include <vector>

namespace {

using A = PresenceAction;

const QString updatingLine = QStringLiteral("Live is updating. Start once it is done.");
const QString problemSentence = QStringLiteral("The gate did not take it.");

// The expected presence, written as the differences from a plain one.
struct Want {
    Presence p;

    // Whatever a row does not set keeps the default of Presence. Rows compare the presence as a
    // whole, so they state the differences only and still cover the rest.
    Want(PointState point, const QString& word, const QString& line = {})
    {
        p.point = point;
        p.word = word;
        p.line = line;
    }
    // The setters change the object in place and return it for chaining, so a shared const Want
    // has to be copied before a row can add to it.
    Want& list(const QString& word) { p.listWord = word; return *this; }
    Want& address() { p.lineIsAddress = true; return *this; }
    Want& actions(std::vector<PresenceAction> actions) { p.actions = std::move(actions); return *this; }
    Want& clickStarts() { p.clickStarts = true; return *this; }
    Want& holdStops() { p.holdStops = true; return *this; }
    Want& holdCancels() { p.holdCancels = true; return *this; }
    Want& settling() { p.settling = true; return *this; }
    Want& change() { p.change = true; return *this; }
    Want& live(LiveWord live) { p.live = live; return *this; }
    Want& asksPerson() { p.asksPerson = true; return *this; }
    Want& retriesConnect() { p.retriesConnect = true; return *this; }
    Want& stopsFirst() { p.stopsFirst = true; return *this; }
    // A running company that waits for the person.
    Want& asks() { return holdStops().asksPerson().stopsFirst(); }
    // Lets a chain of setters stand directly in the Presence field of a Case. The result is a
    // copy, so the temporary Want may end with the table's expression.
    operator Presence() const { return p; }
};

const char* actionName(PresenceAction action)
{
    switch (action) {
    case A::open: return "open";
    case A::connect: return "connect";
    case A::connectAgain: return "connectAgain";
    case A::openBrowser: return "openBrowser";
    case A::freshRequest: return "freshRequest";
    case A::getLive: return "getLive";
    case A::tryAgain: return "tryAgain";
    case A::getHelp: return "getHelp";
    case A::showLog: return "showLog";
    case A::setUp: return "setUp";
    }
    return "?";
}

const char* liveName(LiveWord live)
{
    switch (live) {
    case LiveWord::quiet: return "quiet";
    case LiveWord::updating: return "updating";
    case LiveWord::noAnswer: return "noAnswer";
    case LiveWord::refused: return "refused";
    case LiveWord::keyNotConfirmed: return "keyNotConfirmed";
    }
    return "?";
}

// Works on its own copy, so the object passed in stays as it was. The mark changes the outcome:
// with access ready, a pressed start begins at 0 of 6 instead of 0 of 1, and a running company's
// address is acme.localhost:4101 instead of localhost:4101.
QJsonObject device(QJsonObject company)
{
    company["companyDataOnly"] = true;
    return company;
}

} // namespace

// GoogleTest finds PrintTo through the argument's own namespace, so these printers stand outside
// the unnamed one.
void PrintTo(const Presence& p, std::ostream* os)
{
    *os << p.point.text() << " \"" << p.word.toStdString() << "\" \"" << p.line.toStdString() << "\"";
    if (p.listWord)
        *os << " list \"" << p.listWord->toStdString() << "\"";
    *os << " [";
    for (PresenceAction action : p.actions)
        *os << ' ' << actionName(action);
    *os << " ] live " << liveName(p.live);
    // Only flags that are on are printed. A flag added to Presence needs an entry here, or two
    // presences that differ in it alone would print alike.
    const std::pair<const char*, bool> flags[] = {{"lineIsAddress", p.lineIsAddress}, {"clickStarts", p.clickStarts},
        {"holdStops", p.holdStops}, {"holdCancels", p.holdCancels}, {"settling", p.settling}, {"change", p.change},
        {"asksPerson", p.asksPerson}, {"retriesConnect", p.retriesConnect}, {"stopsFirst", p.stopsFirst}};
    for (const auto& [name, on] : flags)
        if (on)
            *os << ' ' << name;
}

void PrintTo(OrbClick click, std::ostream* os)
{
    // Indexed by the enum's number, so the names must follow the order of the enumerators from 0.
    // An enumerator added without a name would read past the array. The same holds for the tones
    // below.
    const char* names[] = {"start", "openApp", "open", "nudgeCancel", "none"};
    *os << names[int(click)];
}

void PrintTo(Presence::Tone tone, std::ostream* os)
{
    const char* names[] = {"plain", "needs", "failed"};
    *os << names[int(tone)];
}

class PresenceOfACompany : public CompanyStoreTest {
protected:
    using Setup = std::function<void()>;

    struct Case {
        const char* name;
        QJsonObject company;
        // Functions, not actions done while the table is built: each has to act after the fields
        // were cleared and the company reported, and must not affect the rows before it.
        std::vector<Setup> fields;
        Presence want;
        OrbClick grid;
        Presence::Tone tone;
    };

    static QJsonObject acme(const QString& state) { return StatusFixture::company("acme", state); }

    // Takes the object by value and returns the changed copy, so calls can be nested and a base
    // object shared by several rows stays unchanged.
    static QJsonObject with(QJsonObject company, const char* key, const QJsonValue& value)
    {
        company[QLatin1String(key)] = value;
        return company;
    }

    // The report counts steps from 1, the point from 0: step 3 of 7 is expected as starting(2, 7).
    // Values out of range are pulled in: 9 of 5 gives (4, 5), -2 of 5 gives (0, 5), and a total of
    // 0 or -3 gives (0, 1).
    static QJsonObject starting(qint64 step, qint64 of, const QString& line)
    {
        return with(acme("starting"), "start", QJsonObject{{"step", step}, {"of", of}, {"line", line}});
    }

    // The word is captured by value because the function runs after this call has returned. The
    // setups below do the same with their arguments.
    Setup access(const QString& word)
    {
        return [this, word] { readAccess("acme", word); };
    }
    Setup startPressed()
    {
        return [this] { store->startRequests.insert(QStringLiteral("acme")); };
    }
    // The kind decides the word: stop shows Stopping, cancel shows Cancelling. Both settle on a
    // stopped point unless a restart is requested as well.
    Setup stopRequest(StopRequest kind)
    {
        return [this, kind] { store->stopRequests.put(QStringLiteral("acme"), kind); };
    }
    // Used beside a stop or cancel request: the pair shows Starting at once, without Stopping or
    // Cancelling in between.
    Setup restartRequest()
    {
        return [this] { store->restartRequests.insert(QStringLiteral("acme")); };
    }
    // While a phase is set, the point shows Connecting with that phase's own line; the key phase
    // is expected as (2, 5). A stop request takes precedence over it.
    Setup phase(ConnectPhase phase)
    {
        return [this, phase] { store->connecting.put(QStringLiteral("acme"), phase); };
    }
    // The argument shown is the access word the problem was recorded under. The problem counts
    // only while the access still reads that word: recorded for requested and now approved, the
    // company shows Waiting instead. With fresh set, the actions no longer offer a fresh request.
    Setup problem(const QString& shown, bool fresh = false)
    {
        return [this, shown, fresh] {
            store->connectProblems.put(QStringLiteral("acme"), ConnectProblem{problemSentence, shown, fresh});
        };
    }
    Setup trial(std::optional<QString> name)
    {
        return [this, name] {
            TrialStatus trial;
            trial.active = true;
            trial.name = name;
            store->trials.put(QStringLiteral("acme"), trial);
        };
    }

    // Shows only this company, sets the store's fields for it, and hands its presence to `expect`.
    template <typename Expect>
    void presenceOf(const QJsonObject& shown, const std::vector<Setup>& fields, Expect expect)
    {
        // Drops what the previous row left, since the rows of a table share one store and one
        // company id.
        clearCompanyFields();
        // A failed ASSERT returns from this function only, so the remaining rows still run. It
        // also requires the function to return void.
        const std::optional<Company> company = report(shown);
        ASSERT_TRUE(company);
        for (const Setup& set : fields)
            set();
        expect(store->presence(*company));
    }

    void check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            // Adds the row's name to failures below; without it they would point only at these
            // shared lines.
            SCOPED_TRACE(c.name);
            presenceOf(c.company, c.fields, [&c](const Presence& presence) {
                EXPECT_EQ(presence, c.want);
                EXPECT_EQ(presence.gridClick(), c.grid);
                EXPECT_EQ(presence.tone(), c.tone);
            });
        }
    }
};

// Shows which request wins. A pressed start turns Stopped into Starting, but not while Live is
// updating: then the point stays stopped and the click opens the company instead of starting it. A
// stop request outranks the updating line and shows Stopping, and a restart request beside it
// gives Starting.
TEST_F(PresenceOfACompany, StoppedAndStartingWithTheStoresRequests)
{
    using S = PointState;
    const auto plain = Presence::Tone::plain;
    // The line under Starting falls through empty texts: an empty progress line gives way to the
    // waiting reason, and so does an empty problem text. The reasons change and build have their
    // own sentences; one without, such as tests, ends at "Starting the app". A company reported as
    // running whose start still goes on is shown as starting, so step 2 of 6 gives (1, 6).
    check({
        {"stopped", acme("stopped"), {}, Want(S::stopped(), "Stopped").clickStarts(), OrbClick::start, plain},
        {"stopped, start pressed", acme("stopped"), {startPressed()}, Want(S::starting(0, 1), "Starting").holdCancels(),
            OrbClick::nudgeCancel, plain},
        {"device access, start pressed", device(acme("stopped")), {access("ready"), startPressed()},
            Want(S::starting(0, 6), "Starting", "Checking this computer").holdCancels(), OrbClick::nudgeCancel, plain},
        {"device access, Live updating, start pressed", device(acme("stopped")), {access("release-pending"), startPressed()},
            Want(S::stopped(), "Stopped", updatingLine).live(LiveWord::updating), OrbClick::open, plain},
        {"Live updating, start pressed", acme("stopped"), {access("release-pending"), startPressed()},
            Want(S::stopped(), "Stopped", updatingLine).live(LiveWord::updating), OrbClick::open, plain},
        {"stopped, stop request", acme("stopped"), {stopRequest(StopRequest::stop)},
            Want(S::stopped(), "Stopping").settling().clickStarts(), OrbClick::start, plain},
        {"Live updating, stop request", device(acme("stopped")), {access("release-pending"), stopRequest(StopRequest::stop)},
            Want(S::stopped(), "Stopping").settling().live(LiveWord::updating), OrbClick::none, plain},
        {"stop request with a restart", acme("stopped"), {stopRequest(StopRequest::stop), restartRequest()},
            Want(S::starting(0, 1), "Starting").holdCancels(), OrbClick::nudgeCancel, plain},
        {"progress 3 of 7", starting(3, 7, "Building the app"), {},
            Want(S::starting(2, 7), "Starting", "Building the app").holdCancels(), OrbClick::nudgeCancel, plain},
        {"progress without a line, waiting for a change", with(starting(1, 4, ""), "waiting", "change"), {},
            Want(S::starting(0, 4), "Starting", "Waiting for the next change").holdCancels(), OrbClick::nudgeCancel, plain},
        {"no progress, problem text", with(acme("starting"), "problem", "Port 4101 is taken."), {},
            Want(S::starting(0, 1), "Starting", "Port 4101 is taken.").holdCancels(), OrbClick::nudgeCancel, plain},
        {"empty problem text, waiting for a build", with(with(acme("starting"), "problem", ""), "waiting", "build"), {},
            Want(S::starting(0, 1), "Starting", "Building the folder again").holdCancels(), OrbClick::nudgeCancel, plain},
        {"nothing to say", with(acme("starting"), "waiting", "tests"), {},
            Want(S::starting(0, 1), "Starting", "Starting the app").holdCancels(), OrbClick::nudgeCancel, plain},
        {"step 0 of 0", starting(0, 0, "Building"), {},
            Want(S::starting(0, 1), "Starting", "Building").holdCancels(), OrbClick::nudgeCancel, plain},
        {"step -2 of 5", starting(-2, 5, "Building"), {},
            Want(S::starting(0, 5), "Starting", "Building").holdCancels(), OrbClick::nudgeCancel, plain},
        {"step 9 of 5", starting(9, 5, "Building"), {},
            Want(S::starting(4, 5), "Starting", "Building").holdCancels(), OrbClick::nudgeCancel, plain},
        {"step 2 of -3", starting(2, -3, "Building"), {},
            Want(S::starting(0, 1), "Starting", "Building").holdCancels(), OrbClick::nudgeCancel, plain},
        {"a connect problem does not matter while starting", device(acme("starting")),
            {access("requested"), problem("requested")},
            Want(S::starting(0, 1), "Starting", "Starting the app").holdCancels(), OrbClick::nudgeCancel, plain},
        {"cancel", acme("starting"), {stopRequest(StopRequest::cancel)},
            Want(S::stopped(), "Cancelling").settling().clickStarts(), OrbClick::start, plain},
        {"cancel with a restart", acme("starting"), {stopRequest(StopRequest::cancel), restartRequest()},
            Want(S::starting(0, 1), "Starting").holdCancels(), OrbClick::nudgeCancel, plain},
        {"device access, cancel with a restart", device(acme("starting")),
            {access("ready"), stopRequest(StopRequest::cancel), restartRequest()},
            Want(S::starting(0, 6), "Starting", "Checking this computer").holdCancels(), OrbClick::nudgeCancel, plain},
        {"reported running while its start goes on",
            with(acme("running"), "start", QJsonObject{{"step", 2}, {"of", 6}, {"line", "Opening the studio"}}), {},
            Want(S::starting(1, 6), "Starting", "Opening the studio").holdCancels(), OrbClick::nudgeCancel, plain},
    });
}

// A running company whose access needs the person keeps the running point; the word, line, actions
// and tone change. Those rows use asks(): a hold still stops the app, and connecting has to stop
// it first. Waiting for an owner has the tone needs here, but plain when the company is stopped.
TEST_F(PresenceOfACompany, RunningWithItsAccessTrialAndRequests)
{
    using S = PointState;
    const auto plain = Presence::Tone::plain;
    const auto needs = Presence::Tone::needs;
    const QString againHere = QStringLiteral("Connect again stops it here first.");
    check({
        {"running", acme("running"), {},
            Want(S::running(), "Running", "localhost:4101").address().actions({A::open}).holdStops(), OrbClick::openApp, plain},
        {"running under a web origin", with(acme("running"), "webOrigin", "https://acme.example:8443/studio"), {},
            Want(S::running(), "Running", "acme.example").address().actions({A::open}).holdStops(), OrbClick::openApp, plain},
        {"external", acme("external"), {},
            Want(S::running(), "Running", "localhost:4101").address().actions({A::open}).holdStops(), OrbClick::openApp, plain},
        {"stop request", acme("running"), {stopRequest(StopRequest::stop)},
            Want(S::stopped(), "Stopping").settling().clickStarts(), OrbClick::start, plain},
        {"connecting", device(acme("running")), {access("request-required"), phase(ConnectPhase::key)},
            Want(S::starting(2, 5), "Connecting", line(ConnectPhase::key)), OrbClick::open, plain},
        {"connecting, stop request", device(acme("running")), {phase(ConnectPhase::checking), stopRequest(StopRequest::stop)},
            Want(S::stopped(), "Stopping").settling().clickStarts(), OrbClick::start, plain},
        {"confirm in the browser", device(acme("running")), {access("awaiting_confirmation")},
            Want(S::running(), "Needs you", "Confirm the request in your browser.").list("Confirm in browser")
                .actions({A::openBrowser, A::freshRequest}).asks(), OrbClick::open, needs},
        {"confirm in the browser again", device(acme("running")), {access("restage-required")},
            Want(S::running(), "Needs you", "The request needs your browser again.").list("Confirm in browser")
                .actions({A::openBrowser, A::freshRequest}).asks(), OrbClick::open, needs},
        {"approval ended, Live refuses", with(device(acme("running")), "tunnel", QJsonObject{{"reason", "access-refused"}}),
            {access("revoked")},
            Want(S::running(), "Approval ended", againHere).actions({A::connectAgain}).asks(), OrbClick::open, needs},
        {"setup failed", device(acme("running")), {access("failed")},
            Want(S::running(), "Needs you", againHere).actions({A::connectAgain}).asks(), OrbClick::open, needs},
        {"waiting for an owner", device(acme("running")), {access("requested")},
            Want(S::running(), "Waiting", "Waiting for an owner to confirm this computer.").actions({A::freshRequest}).asks(),
            OrbClick::open, needs},
        {"Live prepares the access", device(acme("running")), {access("provisioning")},
            Want(S::running(), "Waiting", "Live is preparing this computer's access.").asks(), OrbClick::open, needs},
        {"access not readable", device(acme("running")), {access("sideways")},
            Want(S::running(), "Could not read", "Quorvane could not read this computer's access to Live.")
                .actions({A::getHelp, A::showLog}).asks(), OrbClick::open, needs},
        {"connect failed", device(acme("running")), {access("requested"), problem("requested")},
            Want(S::running(), "Could not connect", problemSentence).actions({A::tryAgain, A::getHelp, A::showLog})
                .asks().retriesConnect(), OrbClick::open, needs},
        {"connect failed under another access word", device(acme("running")), {access("requested"), problem("approved")},
            Want(S::running(), "Waiting", "Waiting for an owner to confirm this computer.").actions({A::freshRequest}).asks(),
            OrbClick::open, needs},
        {"ready, key not confirmed", with(device(acme("running")), "tunnel", QJsonObject{{"reason", "key-unavailable"}}),
            {access("ready")},
            Want(S::running(), "Running", "acme.localhost:4101").address().actions({A::open}).holdStops()
                .live(LiveWord::keyNotConfirmed), OrbClick::openApp, plain},
        {"Live updating while running", device(acme("running")), {access("release-pending")},
            Want(S::running(), "Running", "acme.localhost:4101").address().actions({A::open}).holdStops()
                .live(LiveWord::updating), OrbClick::openApp, plain},
        {"trying a nameless change", acme("running"), {trial(std::nullopt)},
            Want(S::running(), "Running", "Running with change: a work folder").actions({A::open}).holdStops().change(),
            OrbClick::openApp, plain},
        {"trying a named change", acme("running"), {trial(QStringLiteral("Blue header"))},
            Want(S::running(), "Running", "Running with change: Blue header").actions({A::open}).holdStops().change(),
            OrbClick::openApp, plain},
        {"trying a change after the approval ended", device(acme("external")), {access("expired"), trial(QStringLiteral("x"))},
            Want(S::running(), "Approval ended", "Connect again stops the change here first.").actions({A::connectAgain})
                .asks().change(), OrbClick::open, needs},
        {"trying a change, failed connect", device(acme("running")),
            {access("requested"), problem("requested"), trial(QStringLiteral("x"))},
            Want(S::running(), "Could not connect", problemSentence).actions({A::tryAgain, A::getHelp, A::showLog})
                .asks().retriesConnect().change(), OrbClick::open, needs},
        {"trying a change, stop with a restart", acme("running"),
            {trial(QStringLiteral("x")), stopRequest(StopRequest::stop), restartRequest()},
            Want(S::starting(0, 1), "Starting").holdCancels(), OrbClick::nudgeCancel, plain},
        {"running, start pressed again", acme("running"), {startPressed()},
            Want(S::running(), "Running", "localhost:4101").address().actions({A::open}).holdStops(), OrbClick::openApp, plain},
    });
}

// Covers what keeps a stopped company from starting, and starts that failed. A failed connection
// outranks a failed start, and so does a newer release on Live. An unreadable access does not, so
// that row still says Could not start.
TEST_F(PresenceOfACompany, NotConnectedAndFailedStarts)
{
    using S = PointState;
    const auto plain = Presence::Tone::plain;
    const auto needs = Presence::Tone::needs;
    const auto failed = Presence::Tone::failed;
    // Lacks companyDataOnly, yet without an access reading it counts as not connected and offers
    // connect, even with a start pressed. A device company without a reading shows plainly
    // Stopped.
    const QJsonObject releaseTest = with(acme("stopped"), "localReleaseTest", true);
    // The deduced return type is Want, not a reference, so the temporary that the setters worked
    // on is copied before it ends.
    const auto couldNotConnect = [](std::vector<PresenceAction> actions) {
        return Want(S::failed(0, 1), "Could not connect", problemSentence).actions(std::move(actions)).retriesConnect();
    };
    const std::vector<PresenceAction> retry{A::tryAgain, A::getHelp, A::showLog};
    // Expected while the access is requested or awaiting_confirmation. The shorter list applies
    // when the problem is already marked fresh, after a failed setup, and when there is no access
    // word.
    const std::vector<PresenceAction> retryFresh{A::tryAgain, A::getHelp, A::showLog, A::freshRequest};
    // Leaves out clickStarts because one row must not have it: while Live is updating, a click
    // cannot repeat the failed start. Rows that allow it copy this const value with
    // Want(couldNotStart) and add the flag.
    const Want couldNotStart = Want(S::failed(0, 1), "Could not start", "It stopped while starting.").actions(retry);
    // An empty problem text stays an empty line here, unlike in a starting company, where another
    // sentence takes its place. An ended approval asks for a new connection with or without
    // companyDataOnly. A start pressed after a failed one shows Starting again.
    check({
        {"release test without a reading", releaseTest, {},
            Want(S::needsYou(0, 1), "Needs you", "This computer is not connected to Acme yet.").actions({A::connect}),
            OrbClick::open, needs},
        {"release test without a reading, start pressed", releaseTest, {startPressed()},
            Want(S::needsYou(0, 1), "Needs you", "This computer is not connected to Acme yet.").actions({A::connect}),
            OrbClick::open, needs},
        {"device access without a reading", device(acme("stopped")), {}, Want(S::stopped(), "Stopped").clickStarts(),
            OrbClick::start, plain},
        {"problem recorded for requested, now approved", device(acme("stopped")), {access("approved"), problem("requested")},
            Want(S::stopped(), "Waiting", "Live is preparing this computer's access."), OrbClick::open, plain},
        {"problem recorded for requested, still requested", device(acme("stopped")), {access("requested"), problem("requested")},
            couldNotConnect(retryFresh), OrbClick::open, failed},
        {"fresh problem, still requested", device(acme("stopped")), {access("requested"), problem("requested", true)},
            couldNotConnect(retry), OrbClick::open, failed},
        {"problem while a confirmation waits", device(acme("stopped")),
            {access("awaiting_confirmation"), problem("awaiting_confirmation")}, couldNotConnect(retryFresh), OrbClick::open,
            failed},
        {"problem after a failed setup", device(acme("stopped")), {access("failed"), problem("failed")},
            couldNotConnect(retry), OrbClick::open, failed},
        {"problem without an access word", acme("stopped"), {[this] {
             // The problem has no access word and this row sets no reading, so the problem is
             // still shown. It is written out because problem() takes a plain string and cannot
             // leave the word out.
             store->connectProblems.put(QStringLiteral("acme"), ConnectProblem{problemSentence, std::nullopt, false});
         }}, couldNotConnect(retry), OrbClick::open, failed},
        {"stopped, approval ended", device(acme("stopped")), {access("revoked")},
            Want(S::needsYou(0, 1), "Needs you", "This computer's approval on Live ended.").list("Approval ended")
                .actions({A::connectAgain}), OrbClick::open, needs},
        {"stopped plainly, approval ended", acme("stopped"), {access("expired")},
            Want(S::needsYou(0, 1), "Needs you", "This computer's approval on Live ended.").list("Approval ended")
                .actions({A::connectAgain}), OrbClick::open, needs},
        {"could not start", acme("problem"), {}, Want(couldNotStart).clickStarts(), OrbClick::start, failed},
        {"could not start, empty problem text", with(acme("problem"), "problem", ""), {},
            Want(S::failed(0, 1), "Could not start", "").actions(retry).clickStarts(), OrbClick::start, failed},
        {"could not start, problem text", with(acme("problem"), "problem", "The studio did not answer."), {},
            Want(S::failed(0, 1), "Could not start", "The studio did not answer.").actions(retry).clickStarts(),
            OrbClick::start, failed},
        {"could not start, start pressed", acme("problem"), {startPressed()},
            Want(S::starting(0, 1), "Starting").holdCancels(), OrbClick::nudgeCancel, plain},
        {"could not start while Live updates", device(acme("problem")), {access("release-pending"), startPressed()},
            Want(couldNotStart).live(LiveWord::updating), OrbClick::open, failed},
        {"could not start, access unreadable", device(acme("problem")), {access("sideways")},
            Want(couldNotStart).clickStarts(), OrbClick::start, failed},
        {"could not start, Live runs newer", device(acme("problem")), {access("release-required")},
            Want(S::needsYou(0, 1), "Needs you", "Live runs a newer Quorvane. Bring this Mac to Live's state first.")
                .actions({A::getLive}), OrbClick::open, needs},
        {"could not start, failed connect", device(acme("problem")), {access("requested"), problem("requested")},
            couldNotConnect(retryFresh), OrbClick::open, failed},
    });
}

// Goes through the access words for one stopped company. Of the words listed, only ready lets the
// click start it; the others open the company and say what is in the way.
TEST_F(PresenceOfACompany, AccessTableForAStoppedCompany)
{
    using S = PointState;
    const auto plain = Presence::Tone::plain;
    const auto needs = Presence::Tone::needs;
    const QJsonObject company = device(acme("stopped"));
    // Shared by words that must look the same: request-required and discover-required ask for a
    // connection, revoked and expired report an ended approval, and approved and provisioning wait
    // for Live.
    const Want connect = Want(S::needsYou(0, 1), "Needs you", "This computer is not connected to Acme yet.").actions({A::connect});
    const Want again = Want(S::needsYou(0, 1), "Needs you", "This computer's approval on Live ended.").list("Approval ended")
                           .actions({A::connectAgain});
    const Want preparing = Want(S::stopped(), "Waiting", "Live is preparing this computer's access.");
    // In this table the tone goes with the point: needsYou rows are needs, stopped rows plain, the
    // failed row failed. A word the store does not know, such as paused, must give Could not read
    // with help and the log, and must not pass for ready.
    check({
        {"request-required", company, {access("request-required")}, connect, OrbClick::open, needs},
        {"discover-required", company, {access("discover-required")}, connect, OrbClick::open, needs},
        {"awaiting_confirmation", company, {access("awaiting_confirmation")},
            Want(S::needsYou(0, 1), "Needs you", "Confirm the request in your browser.").list("Confirm in browser")
                .actions({A::openBrowser, A::freshRequest}), OrbClick::open, needs},
        {"restage-required", company, {access("restage-required")},
            Want(S::needsYou(0, 1), "Needs you", "The request needs your browser again.").list("Confirm in browser")
                .actions({A::openBrowser, A::freshRequest}), OrbClick::open, needs},
        {"revoked", company, {access("revoked")}, again, OrbClick::open, needs},
        {"expired", company, {access("expired")}, again, OrbClick::open, needs},
        {"requested", company, {access("requested")},
            Want(S::stopped(), "Waiting", "Waiting for an owner to confirm this computer.").actions({A::freshRequest}),
            OrbClick::open, plain},
        {"approved", company, {access("approved")}, preparing, OrbClick::open, plain},
        {"provisioning", company, {access("provisioning")}, preparing, OrbClick::open, plain},
        {"setup-required", company, {access("setup-required")},
            Want(S::stopped(), "Not connected",
                "Live does not offer computer access yet. Ask the company administrator to turn it on."),
            OrbClick::open, plain},
        {"failed", company, {access("failed")},
            Want(S::needsYou(0, 1), "Needs you", "Live could not finish the setup.").list("Setup failed")
                .actions({A::connectAgain}), OrbClick::open, needs},
        {"release-required", company, {access("release-required")},
            Want(S::needsYou(0, 1), "Needs you", "Live runs a newer Quorvane. Bring this Mac to Live's state first.")
                .actions({A::getLive}), OrbClick::open, needs},
        {"release-pending", company, {access("release-pending")},
            Want(S::stopped(), "Stopped", updatingLine).live(LiveWord::updating), OrbClick::open, plain},
        {"a word of a newer engine", company, {access("paused")},
            Want(S::failed(0, 1), "Could not read", "Quorvane could not read this computer's access to Live.")
                .actions({A::getHelp, A::showLog}), OrbClick::open, Presence::Tone::failed},
        {"ready", company, {access("ready")}, Want(S::stopped(), "Stopped").clickStarts(), OrbClick::start, plain},
    });
}

// The Live word comes from the report's tunnel object and is independent of the point: a stopped
// or stopping company keeps it too.
TEST_F(PresenceOfACompany, LiveWordFollowsTheTunnelReportUnlessTheApprovalEnded)
{
    using S = PointState;
    const auto running = [](LiveWord live) {
        return Want(S::running(), "Running", "localhost:4101").address().actions({A::open}).holdStops().live(live);
    };
    // Without a reason the report still carries an empty tunnel object. That differs from no
    // tunnel at all: the empty object reads noAnswer, the absent one quiet.
    const auto tunnel = [](std::optional<QString> reason) {
        QJsonObject report;
        if (reason)
            report["reason"] = *reason;
        return with(acme("running"), "tunnel", report);
    };
    const auto plain = Presence::Tone::plain;
    // A reason without a word of its own, such as gate-down, falls back to noAnswer. In the row
    // with an ended reading, the access is revoked while the shown word is requested: the text
    // follows requested, but the Live word is quiet despite the tunnel object. Going by the shown
    // word alone would give noAnswer.
    check({
        {"no report", acme("running"), {}, running(LiveWord::quiet), OrbClick::openApp, plain},
        {"report without a reason", tunnel(std::nullopt), {}, running(LiveWord::noAnswer), OrbClick::openApp, plain},
        {"access refused", tunnel("access-refused"), {}, running(LiveWord::refused), OrbClick::openApp, plain},
        {"key unavailable", tunnel("key-unavailable"), {}, running(LiveWord::keyNotConfirmed), OrbClick::openApp, plain},
        {"another reason", tunnel("gate-down"), {}, running(LiveWord::noAnswer), OrbClick::openApp, plain},
        {"stopped with a report", with(acme("stopped"), "tunnel", QJsonObject{{"reason", "access-refused"}}), {},
            Want(S::stopped(), "Stopped").clickStarts().live(LiveWord::refused), OrbClick::start, plain},
        {"reading ended, shown word not", with(device(acme("stopped")), "tunnel", QJsonObject{}),
            {[this] { readAccess("acme", "revoked", QStringLiteral("requested")); }},
            Want(S::stopped(), "Waiting", "Waiting for an owner to confirm this computer.").actions({A::freshRequest}),
            OrbClick::open, plain},
        {"stop request keeps the Live word", tunnel("access-refused"), {stopRequest(StopRequest::stop)},
            Want(S::stopped(), "Stopping").settling().clickStarts().live(LiveWord::refused), OrbClick::start, plain},
    });
}

TEST_F(PresenceOfACompany, DerivedRulesOfWhatThePointDoes)
{
    struct Case {
        const char* name;
        QJsonObject company;
        std::vector<Setup> fields;
        // True where a hold has something to stop or cancel: starting and running, even when a
        // connection failed, but not stopped or stopping.
        bool holds;
        bool clickOpensApp;
        bool clickConnects;
        bool runsPlainly;
        // The list word if one is set, otherwise the word: a waiting confirmation gives "Confirm
        // in browser" in place of "Needs you", while a missing connection has no list word and
        // stays "Needs you".
        QString shortWord;
    };
    const std::vector<Case> cases{
        {"stopped", acme("stopped"), {}, false, false, false, false, "Stopped"},
        {"starting", acme("starting"), {}, true, false, false, false, "Starting"},
        {"running", acme("running"), {}, true, true, false, true, "Running"},
        {"running, confirm in browser", device(acme("running")), {access("awaiting_confirmation")}, true, false, true, false,
            "Confirm in browser"},
        {"running, approval ended", device(acme("running")), {access("revoked")}, true, false, true, false, "Approval ended"},
        {"running, failed connect", device(acme("running")), {access("requested"), problem("requested")}, true, false, true,
            false, "Could not connect"},
        {"stopped, not connected", device(acme("stopped")), {access("request-required")}, false, false, true, false,
            "Needs you"},
        {"stopped, failed connect", device(acme("stopped")), {access("requested"), problem("requested")}, false, false,
            true, false, "Could not connect"},
        {"setup failed", device(acme("stopped")), {access("failed")}, false, false, true, false, "Setup failed"},
        {"stopping", acme("running"), {stopRequest(StopRequest::stop)}, false, false, false, false, "Stopping"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        presenceOf(c.company, c.fields, [&c](const Presence& p) {
            EXPECT_EQ(p.holds(), c.holds);
            EXPECT_EQ(p.clickOpensApp(), c.clickOpensApp);
            EXPECT_EQ(p.clickConnects(), c.clickConnects);
            EXPECT_EQ(p.runsPlainly(), c.runsPlainly);
            EXPECT_EQ(p.shortWord(), c.shortWord);
        });
    }
}

TEST_F(PresenceOfACompany, AskingChangesNothingAndFollowsTheNextChange)
{
    const std::optional<Company> company = report(device(acme("stopped")));
    ASSERT_TRUE(company);
    readAccess("acme", "requested");
    // Runs the event loop so that notifications still due from the setup arrive before the spy is
    // attached and are not counted against the calls below.
    QTest::qWait(20);

    QSignalSpy changed(store.get(), &Store::changed);
    const Presence first = store->presence(*company);
    const CompanyFacts facts = store->facts(*company);
    EXPECT_EQ(store->presence(*company), first);
    // wait returns true only if the signal comes within these 100 ms, so this covers a change
    // announced later through the event loop.
    EXPECT_FALSE(changed.wait(100));
    EXPECT_EQ(first.word, "Waiting");
    EXPECT_EQ(facts.here(), HereState::notConnected);

    // Nothing is kept between calls: the next reading shows at once.
    readAccess("acme", "ready");
    EXPECT_EQ(store->presence(*company).word, "Stopped");
    EXPECT_EQ(store->facts(*company).here(), HereState::stopped);
}

// Views ask for the presence of the listed records again and again between changes; every change
// of the store shows at once all the same.
TEST_F(PresenceOfACompany, TheListedRecordFollowsEachChangeOfTheStore)
{
    clearCompanyFields();
    ASSERT_TRUE(report(acme("stopped")));
    // A reference to the store's own record, so the questions below concern the very object in the
    // list. The steps must not replace that list while it is held; they touch request and
    // connection fields and report no company.
    const Company& listed = store->companies().front();
    // Asks about a temporary copy, which is not the object in the list. If an answer kept for the
    // listed record went stale, the two would differ.
    const auto fresh = [&] { return store->presence(Company(listed)); };
    EXPECT_EQ(store->presence(listed).word, "Stopped");

    // The steps build on one another, as nothing is cleared in between. The start request is taken
    // away before the phase is set, and the phase is still there when the problem and the stop
    // request follow.
    const std::pair<const char*, Setup> steps[] = {
        {"start pressed", startPressed()},
        {"start request gone", [this] { store->startRequests = {}; }},
        {"connecting", phase(ConnectPhase::checking)},
        {"connect problem", problem(QString())},
        {"stop request", stopRequest(StopRequest::stop)},
    };
    for (const auto& [name, set] : steps) {
        SCOPED_TRACE(name);
        const Presence before = store->presence(listed);
        set();
        EXPECT_EQ(store->presence(listed), fresh());
        // This step need not change the presence, since the phase from the step before is still
        // set. The name is compared as a string_view because == on two char pointers compares
        // addresses.
        if (std::string_view(name) != "connect problem") {
            EXPECT_NE(store->presence(listed), before);
        }
    }
}
