/*
 * Tests the facts the store derives for one company: whether it runs here, its address, its live
 * place and version, how its changes compare with live, and which update to offer. A test reports
 * a company through the fixture, puts what it needs straight into the store's per-company maps,
 * such as trials, places, choices and changes, and then asks store->facts() for the result. The
 * larger tests are tables with one company reading or place per case. Cases that share the id
 * "acme" and store different kinds of data call clearCompanyFields() first, since leftovers would
 * decide the next case.
 */
#include "CompanyStoreFixture.h"

#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <vector>

namespace {

QJsonObject companyJson(const QString& id, const QString& state = QStringLiteral("stopped"))
{
    return StatusFixture::company(id, state);
}

PlaceView place(const QString& name)
{
    PlaceView p;
    p.name = name;
    p.state = QStringLiteral("ok");
    return p;
}

PlaceRow row(const QString& label, const QString& value)
{
    PlaceRow r;
    r.label = label;
    r.value = value;
    return r;
}

// The word in runs decides whether a version may be offered at all, and current marks the one
// already installed, which is not offered.
VersionChoice choice(const QString& version, const QString& runs, bool current = false)
{
    VersionChoice c;
    c.version = version;
    c.runs = runs;
    c.current = current;
    return c;
}

ChangeSide side(qint64 processes)
{
    ChangeSide s;
    s.processes = processes;
    return s;
}

const char* hereName(HereState here)
{
    // There is no default branch, so a compiler can warn when a new HereState is added here
    // without a name; the "?" serves values outside the enum.
    switch (here) {
    case HereState::notConnected: return "notConnected";
    case HereState::stopped: return "stopped";
    case HereState::starting: return "starting";
    case HereState::running: return "running";
    case HereState::trial: return "trial";
    case HereState::problem: return "problem";
    }
    return "?";
}

} // namespace

// GoogleTest finds this printer by argument-dependent lookup, which does not search the unnamed
// namespace above, so it has to stand outside. Failures then show a word instead of a number.
void PrintTo(HereState here, std::ostream* os)
{
    *os << hereName(here);
}

class CompanyFacts_ : public CompanyStoreTest {};

TEST_F(CompanyFacts_, HereFollowsTheEngineStateThisComputersAccessAndTheTrial)
{
    // An empty access means that no reading was stored, and an empty trialActive that no trial was
    // stored, which differs from a stored trial that is not active. running is checked apart from
    // here because starting and trial count as running too.
    struct Case {
        const char* name;
        const char* state;
        std::function<void(QJsonObject&)> company;
        std::optional<QString> access;
        std::optional<bool> trialActive;
        HereState here;
        bool running;
    };
    const auto device = [](QJsonObject& c) { c["companyDataOnly"] = true; };
    const auto releaseTest = [](QJsonObject& c) { c["localReleaseTest"] = true; };
    // A start report in the company's JSON, at step 2 of 6. It turns a running company into a
    // starting one unless something else in the case says that the start is over.
    const auto startProgress = [](QJsonObject& c) {
        c["start"] = QJsonObject{{"step", 2}, {"of", 6}, {"line", "Building"}};
    };
    const auto none = [](QJsonObject&) {};
    // The order of precedence shows in the pairs. A start report makes "running" read as starting,
    // but a tunnel report or a revoked access ends that. An active trial replaces running, also
    // for "external". With companyDataOnly, a requested access turns stopped into notConnected,
    // yet a problem still shows as a problem. With localReleaseTest it is the other way round:
    // without a reading even a problem shows as notConnected. Mode "workshop" makes the device
    // access irrelevant.
    const std::vector<Case> cases{
        {"stopped", "stopped", none, {}, {}, HereState::stopped, false},
        {"problem", "problem", none, {}, {}, HereState::problem, false},
        {"starting", "starting", none, {}, {}, HereState::starting, true},
        {"running", "running", none, {}, {}, HereState::running, true},
        {"running, start still going", "running", startProgress, {}, {}, HereState::starting, true},
        {"running, start with tunnel report", "running",
            [&](QJsonObject& c) { startProgress(c); c["tunnel"] = QJsonObject{}; }, {}, {}, HereState::running, true},
        {"running, start after approval ended", "running", [&](QJsonObject& c) { startProgress(c); device(c); },
            QStringLiteral("revoked"), {}, HereState::running, true},
        {"running, trial active", "running", none, {}, true, HereState::trial, true},
        {"running, trial not active", "running", none, {}, false, HereState::running, true},
        {"external", "external", none, {}, {}, HereState::running, true},
        {"external, trial active", "external", none, {}, true, HereState::trial, true},
        {"device, no reading", "stopped", device, {}, {}, HereState::stopped, false},
        {"device, local-ready", "stopped", device, QStringLiteral("local-ready"), {}, HereState::stopped, false},
        {"device, requested", "stopped", device, QStringLiteral("requested"), {}, HereState::notConnected, false},
        {"device problem, requested", "problem", device, QStringLiteral("requested"), {}, HereState::problem, false},
        {"release test, no reading", "stopped", releaseTest, {}, {}, HereState::notConnected, false},
        {"release test problem, no reading", "problem", releaseTest, {}, {}, HereState::notConnected, false},
        {"release test, ready", "stopped", releaseTest, QStringLiteral("ready"), {}, HereState::stopped, false},
        {"workshop ignores device access", "stopped",
            [&](QJsonObject& c) { device(c); c["mode"] = "workshop"; }, QStringLiteral("requested"), {},
            HereState::stopped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases all use "acme", so a trial or access reading from the case before would
        // otherwise still apply.
        clearCompanyFields();
        QJsonObject json = companyJson("acme", c.state);
        c.company(json);
        const std::optional<Company> company = report(json);
        ASSERT_TRUE(company);
        if (c.access)
            readAccess("acme", *c.access);
        // Only cases that name a trial store one; the value false is stored as well, to show that
        // an inactive trial changes nothing.
        if (c.trialActive) {
            TrialStatus trial;
            trial.active = *c.trialActive;
            store->trials.put(QStringLiteral("acme"), trial);
        }
        const CompanyFacts facts = store->facts(*company);
        EXPECT_EQ(facts.here(), c.here);
        EXPECT_EQ(facts.isRunning(), c.running);
    }
}

TEST_F(CompanyFacts_, ConnectedAndAccessEndedFollowTheReading)
{
    QJsonObject json = companyJson("acme");
    json["companyDataOnly"] = true;
    const std::optional<Company> company = report(json);
    ASSERT_TRUE(company);

    // connected has three answers: empty while nothing was read, then true or false. Missing
    // knowledge must not look like a refusal, so accessEnded is false here as well.
    EXPECT_EQ(store->facts(*company).connected, std::nullopt);
    EXPECT_FALSE(store->facts(*company).accessEnded);
    EXPECT_EQ(store->currentAccess("acme"), std::nullopt);

    readAccess("acme", "local-ready");
    EXPECT_EQ(store->facts(*company).connected, true);
    readAccess("acme", "requested");
    EXPECT_EQ(store->facts(*company).connected, false);

    // Both "expired" and "revoked" count as an ended approval; "requested" above only meant not
    // connected.
    readAccess("acme", "expired");
    EXPECT_TRUE(store->facts(*company).accessEnded);
    // A new request shows while the reading's own state says the approval ended.
    readAccess("acme", "revoked", QStringLiteral("requested"));
    EXPECT_EQ(store->localAccess.entry(QStringLiteral("acme"))->toStdString(), "requested");
    EXPECT_EQ(store->currentAccess("acme"), QStringLiteral("revoked"));
    EXPECT_TRUE(store->facts(*company).accessEnded);
    EXPECT_EQ(store->facts(*company).connected, false);

    // Without a reading, the shown word stands for it.
    store->localReadings = {};
    store->localAccess.put(QStringLiteral("acme"), QStringLiteral("revoked"));
    EXPECT_TRUE(store->facts(*company).accessEnded);
}

TEST_F(CompanyFacts_, HereAddressIsTheHostOfTheWebOriginElseALocalhostForm)
{
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> company;
        QString address;
    };
    const std::vector<Case> cases{
        {"full web origin", [](QJsonObject& c) { c["webOrigin"] = "https://studio.acme.example:8443/app/?x=1"; },
            "studio.acme.example"},
        {"web origin without a path", [](QJsonObject& c) { c["webOrigin"] = "http://acme.test:3000"; }, "acme.test"},
        {"web origin without a host", [](QJsonObject& c) { c["webOrigin"] = "acme.test:3000"; }, "localhost:4101"},
        {"web origin that does not parse", [](QJsonObject& c) { c["webOrigin"] = "http://acme test/"; },
            "localhost:4101"},
        {"empty web origin", [](QJsonObject& c) { c["webOrigin"] = ""; }, "localhost:4101"},
        {"plain", [](QJsonObject&) {}, "localhost:4101"},
        {"local", [](QJsonObject& c) { c["local"] = true; }, "acme.localhost:4101"},
        {"device access", [](QJsonObject& c) { c["companyDataOnly"] = true; }, "acme.localhost:4101"},
        {"device access, bad web origin",
            [](QJsonObject& c) { c["companyDataOnly"] = true; c["webOrigin"] = "nowhere"; }, "acme.localhost:4101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject json = companyJson("acme", "running");
        c.company(json);
        const std::optional<Company> company = report(json);
        ASSERT_TRUE(company);
        EXPECT_EQ(store->facts(*company).hereAddress(), c.address);
    }
}

TEST_F(CompanyFacts_, LiveIsTheFirstPlaceNamedLive)
{
    const std::optional<Company> company = report(companyJson("acme"));
    ASSERT_TRUE(company);
    EXPECT_FALSE(store->facts(*company).live);

    // A list of places without one called "Live" must leave live empty; the first place is not
    // taken in its stead.
    store->places.put(QStringLiteral("acme"), std::vector<PlaceView>{place("Test")});
    EXPECT_FALSE(store->facts(*company).live);

    PlaceView first = place("Live");
    first.link = QStringLiteral("https://first.example");
    PlaceView second = place("Live");
    second.link = QStringLiteral("https://second.example");
    // Two places share the name, with "Test" ahead of them, so the link shows that the match is by
    // name and that the first match wins.
    store->places.put(QStringLiteral("acme"), std::vector<PlaceView>{place("Test"), first, second});
    const CompanyFacts facts = store->facts(*company);
    ASSERT_TRUE(facts.live);
    EXPECT_EQ(facts.live->link, QStringLiteral("https://first.example"));
    // Nothing else was read yet.
    EXPECT_EQ(facts.changes.kind(), ChangesState::Kind::loading);
    EXPECT_FALSE(facts.choices);
    EXPECT_FALSE(facts.trial);
}

TEST_F(CompanyFacts_, LiveVersionPrefersTheVerifiedReleaseThenTheStatusThenTheVersionRow)
{
    struct Case {
        const char* name;
        // Empty means that no places are stored at all, which differs from a stored Live place
        // with nothing filled in, as in the "no row, choices" case.
        std::optional<std::function<void(PlaceView&)>> live;
        std::optional<QString> offeredLive;
        std::optional<QString> version;
    };
    // The returned function holds its own copy of version, because the parameter is gone by the
    // time the case loop calls it. The two helpers below do the same.
    const auto verified = [](const QString& version) {
        return [version](PlaceView& p) { p.verifiedRelease = VerifiedLiveRelease{version, "ref", "2026-03-01T09:00:00Z"}; };
    };
    const auto lastStatus = [](const QString& version) {
        return [version](PlaceView& p) { p.lastStatus = LastPlaceStatus{"ok", version}; };
    };
    const auto versionRow = [](const QString& value) {
        // The second Version row is a decoy: 9.9.9 must not come out, since the first row with
        // that label is the one read.
        return [value](PlaceView& p) { p.rows = {row("Address", "acme.example"), row("Version", value), row("Version", "9.9.9")}; };
    };
    // Sources are tried in order: verified release, last status, Version row, then the live
    // version named by the choices. A verified release ends the search even when its version is
    // empty, whereas an empty version in the last status passes on to the row. From "v 2.10.3
    // (build 7)" only 2.10.3 is taken; a row such as "unknown" yields nothing and the choices
    // answer, if there are some.
    const std::vector<Case> cases{
        {"no places, no choices", std::nullopt, std::nullopt, std::nullopt},
        {"no places, choices", std::nullopt, QStringLiteral("1.4.0"), QStringLiteral("1.4.0")},
        {"verified release", verified("2.1.0"), QStringLiteral("1.4.0"), QStringLiteral("2.1.0")},
        {"verified release with an empty version", verified(""), QStringLiteral("1.4.0"), QString()},
        {"last status", lastStatus("2.2.0"), QStringLiteral("1.4.0"), QStringLiteral("2.2.0")},
        {"last status without a version, version row",
            [&](PlaceView& p) { lastStatus("")(p); versionRow("v 2.10.3 (build 7)")(p); }, std::nullopt,
            QStringLiteral("2.10.3")},
        {"version row without a version", versionRow("unknown"), QStringLiteral("1.4.0"), QStringLiteral("1.4.0")},
        {"version row without a version, no choices", versionRow("unknown"), std::nullopt, std::nullopt},
        // Only ASCII digits make a version, the same one that is sent to the engine.
        {"version row in other digits", versionRow("١.٢.٣"), QStringLiteral("1.4.0"), QStringLiteral("1.4.0")},
        {"no row, choices", [](PlaceView&) {}, QStringLiteral("1.3.0"), QStringLiteral("1.3.0")},
    };
    // Reported once for the whole table: the Company value stays the same while the store's maps
    // are cleared and refilled around it.
    const std::optional<Company> company = report(companyJson("acme"));
    ASSERT_TRUE(company);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearCompanyFields();
        if (c.live) {
            PlaceView live = place("Live");
            (*c.live)(live);
            store->places.put(QStringLiteral("acme"), std::vector<PlaceView>{live});
        }
        if (c.offeredLive) {
            VersionChoices offered;
            offered.live = c.offeredLive;
            store->choices.put(QStringLiteral("acme"), offered);
        }
        EXPECT_EQ(store->facts(*company).liveVersion(), c.version);
    }
}

TEST_F(CompanyFacts_, LiveHostUrlAndOnline)
{
    struct Case {
        const char* name;
        std::function<void(PlaceView&)> live;
        std::optional<QString> host;
        std::optional<QString> url;
        bool online;
    };
    const std::vector<Case> cases{
        {"address row", [](PlaceView& p) {
             p.rows = {row("Address", "acme.example, www.acme.example")};
             p.appUrl = "https://app.acme.example";
             p.ok = true;
         }, "acme.example", "https://app.acme.example", true},
        {"address row starting with a separator", [](PlaceView& p) {
             p.rows = {row("Address", ", www.acme.example")};
             p.appUrl = "https://app.acme.example:8443/home";
             p.ok = true;
             p.pending = "release";
         }, "app.acme.example", "https://app.acme.example:8443/home", false},
        {"studio address only", [](PlaceView& p) {
             p.studioUrl = "https://studio.acme.example";
             p.link = "https://link.acme.example";
             p.ok = false;
         }, "studio.acme.example", "https://studio.acme.example", false},
        {"link only", [](PlaceView& p) { p.link = "https://link.acme.example"; }, std::nullopt,
            "https://link.acme.example", false},
        {"app address that does not parse", [](PlaceView& p) {
             p.appUrl = "https://acme example";
             p.studioUrl = "https://studio.acme.example";
         }, std::nullopt, std::nullopt, false},
        {"nothing", [](PlaceView&) {}, std::nullopt, std::nullopt, false},
    };
    const std::optional<Company> company = report(companyJson("acme"));
    ASSERT_TRUE(company);
    // With no places stored, host and URL are empty and online is false, so callers need not check
    // for a live place first.
    EXPECT_FALSE(store->facts(*company).liveHost());
    EXPECT_FALSE(store->facts(*company).liveURL());
    EXPECT_FALSE(store->facts(*company).liveOnline());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceView live = place("Live");
        c.live(live);
        // No clearing is needed in this loop, because each case stores a complete new list of
        // places under the same id.
        store->places.put(QStringLiteral("acme"), std::vector<PlaceView>{live});
        const CompanyFacts facts = store->facts(*company);
        EXPECT_EQ(facts.liveHost(), c.host);
        const std::optional<QUrl> url = facts.liveURL();
        // The URL is compared as text, with an empty optional kept apart from an empty address.
        EXPECT_EQ(url ? std::optional<QString>(url->toString()) : std::nullopt, c.url);
        EXPECT_EQ(facts.liveOnline(), c.online);
    }
}

TEST_F(CompanyFacts_, BuiltHereAndNewerOnLiveFollowTheRelationWord)
{
    struct Case {
        std::optional<QString> relation; // none: no answer stored
        bool unavailable;
        bool builtHere;
        bool newerOnLive;
    };
    // "both" sets the two sides at once, while "same" and "unknown" set neither. The word is
    // matched with its case, so "Ahead" counts as no known relation. Without an answer, whether
    // still loading or unavailable, neither side is reported.
    const std::vector<Case> cases{
        {QStringLiteral("same"), false, false, false},
        {QStringLiteral("ahead"), false, true, false},
        {QStringLiteral("behind"), false, false, true},
        {QStringLiteral("both"), false, true, true},
        {QStringLiteral("unknown"), false, false, false},
        {QStringLiteral("Ahead"), false, false, false},
        {std::nullopt, false, false, false},
        {std::nullopt, true, false, false},
    };
    const std::optional<Company> company = report(companyJson("acme"));
    ASSERT_TRUE(company);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relation.value_or(c.unavailable ? "unavailable" : "loading").toStdString());
        clearCompanyFields();
        if (c.relation) {
            ChangesAnswer answer;
            // Both sides are filled in for each relation, so whether a side comes out depends on
            // the relation word alone. The counts 3 and 5 differ so that swapped sides would be
            // noticed.
            answer.relation = *c.relation;
            answer.here = side(3);
            answer.live = side(5);
            store->changes.put(QStringLiteral("acme"), ChangesState::value(answer));
        } else if (c.unavailable) {
            store->changes.put(QStringLiteral("acme"), ChangesState::unavailable());
        }
        const CompanyFacts facts = store->facts(*company);
        const std::optional<ChangeSide> here = facts.builtHere();
        const std::optional<ChangeSide> live = facts.newerOnLive();
        EXPECT_EQ(here.has_value(), c.builtHere);
        EXPECT_EQ(live.has_value(), c.newerOnLive);
        if (here) {
            EXPECT_EQ(here->processes, 3);
        }
        if (live) {
            EXPECT_EQ(live->processes, 5);
        }
    }
    // The word and the enum value must convert both ways, and a word outside the enum gives an
    // empty result rather than some default relation.
    EXPECT_EQ(enumFromWord(Relation{}, QStringLiteral("both")), Relation::both);
    EXPECT_EQ(word(Relation::behind), QStringLiteral("behind"));
    EXPECT_EQ(enumFromWord(Relation{}, QStringLiteral("sideways")), std::nullopt);
}

TEST_F(CompanyFacts_, UpdateIsTheNewestOfferedVersionNotPutOff)
{
    struct Case {
        const char* name;
        std::vector<VersionChoice> choices;
        std::vector<QString> putOff;
        std::optional<QString> update;
        std::optional<QString> note;
    };
    // Takes the choice by value, so the note goes on a copy that is handed back and the tables can
    // be written inline.
    const auto noted = [](VersionChoice c, const QString& note) {
        c.note = note;
        return c;
    };
    // Only choices that run "live-first" or "company-data", are not current, are newer than the
    // installed version and were not put off are candidates, and the highest wins. Versions are
    // compared number by number: 1.10.0 beats 1.6.0, although as text it would sort lower, and
    // 2.0.0 equals 2.0, where the earlier entry is kept, as its note proves. When 1.5.0 is put
    // off, the offer falls back to 1.4.1.
    const std::vector<Case> cases{
        {"newest of two", {choice("1.4.1", "live-first"), choice("1.5.0", "company-data")}, {}, "1.5.0", {}},
        {"newest put off", {choice("1.4.1", "live-first"), choice("1.5.0", "company-data")}, {"1.5.0"}, "1.4.1", {}},
        {"all put off", {choice("1.4.1", "live-first")}, {"1.4.1"}, std::nullopt, {}},
        {"current never offered", {choice("1.5.0", "live-first", true)}, {}, std::nullopt, {}},
        {"other runs never offered", {choice("1.5.0", "later"), choice("1.6.0", "")}, {}, std::nullopt, {}},
        {"not newer than installed", {choice("1.4", "live-first"), choice("1.3.9", "live-first")}, {}, std::nullopt, {}},
        {"equal versions: the first wins",
            {noted(choice("2.0.0", "live-first"), "first"), noted(choice("2.0", "company-data"), "second")}, {},
            "2.0.0", "first"},
        {"newest last in the engine's order",
            {choice("1.6.0", "live-first"), choice("1.5.0", "live-first"), choice("1.10.0", "company-data")}, {},
            "1.10.0", {}},
        {"no choices", {}, {}, std::nullopt, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case its own company, so put-off versions do not carry over.
        const QString id = QStringLiteral("update%1").arg(++n);
        const std::optional<Company> company = report(companyJson(id));
        ASSERT_TRUE(company);
        VersionChoices offered;
        offered.choices = c.choices;
        store->choices.put(id, offered);
        // Put off through the store's own call and not by writing the settings, so the test covers
        // the path from later() to update().
        for (const QString& version : c.putOff)
            store->later(*company, version);
        const std::optional<VersionChoice> update = store->facts(*company).update();
        EXPECT_EQ(update ? std::optional<QString>(update->version) : std::nullopt, c.update);
        // The note is compared only where the case names one, which is how the tie between equal
        // versions is told apart.
        if (c.note && update) {
            EXPECT_EQ(update->note, *c.note);
        }
    }

    // Without version choices there is nothing to offer.
    const std::optional<Company> bare = report(companyJson("bare"));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(store->facts(*bare).update());
}

TEST_F(CompanyFacts_, PuttingAVersionOffKeepsEveryPressAndTellsTheViews)
{
    const std::optional<Company> company = report(companyJson("later-twice"));
    ASSERT_TRUE(company);
    VersionChoices offered;
    offered.choices = {choice("1.5.0", "live-first"), choice("1.6.0", "live-first")};
    store->choices.put(company->id, offered);
    // Let the change of the choices reach the views first.
    QTest::qWait(20);

    // The spy is made only after the earlier change has been delivered, so a signal it records
    // comes from the presses below.
    QSignalSpy changed(store.get(), &Store::changed);
    store->later(*company, "1.6.0");
    store->later(*company, "1.6.0");
    // wait() succeeds only on a signal that arrives while it is waiting, so changed has to come
    // from the event loop after later() has returned.
    EXPECT_TRUE(changed.wait(2000));
    // The settings keep one entry for each press under "later." and the company id, so the same
    // version appears twice.
    EXPECT_EQ(QSettings().value("later.later-twice").toStringList(), (QStringList{"1.6.0", "1.6.0"}));

    const CompanyFacts facts = store->facts(*company);
    // Read back as a set, the two presses fall together into one version, and the offer drops from
    // 1.6.0 to 1.5.0.
    EXPECT_EQ(facts.later, (std::set<QString>{"1.6.0"}));
    ASSERT_TRUE(facts.update());
    EXPECT_EQ(facts.update()->version, "1.5.0");

    // Another company is not affected.
    const std::optional<Company> other = report(companyJson("later-other"));
    ASSERT_TRUE(other);
    // Given the same choices as the first company, so a different offer can only come from the
    // put-off versions being kept per company.
    store->choices.put(other->id, offered);
    ASSERT_TRUE(store->facts(*other).update());
    EXPECT_EQ(store->facts(*other).update()->version, "1.6.0");
}

TEST_F(CompanyFacts_, MissingIsTheStoresCopy)
{
    const std::optional<Company> company = report(companyJson("acme"));
    ASSERT_TRUE(company);
    // The scripted engine knows only "status", so the probe found the others missing.
    const std::set<QString> missing = store->missing();
    // Checked first so that the comparison below is not between two empty sets.
    EXPECT_TRUE(missing.contains(QStringLiteral("changes")));
    EXPECT_EQ(store->facts(*company).missing, missing);
}
