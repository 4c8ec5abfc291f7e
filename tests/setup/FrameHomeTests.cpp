// The developer's sources page: the head's line with the home folder as "~", the companies that
// can run on the sources with their status lines, switches and studio buttons.
#include "WorkbenchTestKit.h"

#include "Capsule6.h"
#include "FrameHome.h"
#include "ProgressSpinner.h"
#include "Json.h"
#include "WorkbenchControls.h"

#include <QDir>

#include <algorithm>

using namespace WorkbenchKit;

namespace {

// Each case gives the path, the home folder and the text expected. The home folder counts only as
// a whole leading part of the path, with or without its own trailing slash. An empty home or "/"
// shortens nothing; otherwise "/x" would turn into "~/x".
TEST(HomeAsTilde, ReplacesOnlyALeadingHomeFolder)
{
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"/home/al/x", "/home/al", "~/x"},
        {"/home/al", "/home/al", "~"},
        {"/home/al/", "/home/al", "~/"},
        {"/home/al/src/quorvane", "/home/al/", "~/src/quorvane"},
        // Another folder that begins with the same letters is not the home folder.
        {"/home/alice/x", "/home/al", "/home/alice/x"},
        // The home folder's path elsewhere in the path stays.
        {"/mnt/home/al/x", "/home/al", "/mnt/home/al/x"},
        {"/srv/src/home/al", "/home/al", "/srv/src/home/al"},
        {"/home/al/x/home/al", "/home/al", "~/x/home/al"},
        {"/x", "", "/x"},
        {"/x", "/", "/x"},
        {"", "/home/al", ""},
    };
    for (const auto& [path, home, shown] : cases)
        EXPECT_EQ(homeAsTilde(path, home), shown) << path.toStdString() << " in " << home.toStdString();
}

Company companyOf(const QJsonObject& json)
{
    return Json::read<Company>(json);
}

// Takes the object by value, so a shared base such as the ones below stays unchanged while each
// case adds to its own copy. A key that is already there is overwritten.
QJsonObject withFields(QJsonObject c, std::initializer_list<std::pair<const char*, QJsonValue>> fields)
{
    for (const auto& [key, value] : fields)
        c[QString::fromLatin1(key)] = value;
    return c;
}

// The three functions under test are called on the class with a decoded company, so the table
// needs no window, store or engine.
TEST(WorkshopRowLine, SaysWhereTheCompanyRuns)
{
    const QJsonObject base = withFields(StatusFixture::company("acme"), {{"installed", "1.4.2"}});
    const QJsonObject workshop = withFields(base, {{"mode", "workshop"}, {"canWorkshop", true}});
    // A test bed gets neither a workshop mode nor canWorkshop here, yet it counts as loaded when
    // running: its kind is enough.
    const QJsonObject testbed = withFields(base, {{"kind", "testbed"}});
    const QJsonObject ports = QJsonObject{{"app", 47101}, {"studio", 47102}};
    // The last two fields are the expected answers of loaded, which the switch shows, and
    // studioShown.
    struct Case {
        const char* name;
        QJsonObject company;
        QString line;
        bool on;
        bool studio;
    };
    // Mode alone doesn't make a company loaded: stopped in workshop mode it still reads "On its
    // release 1.4.2" with the switch off, and only starting, running or external turns it on. A
    // problem text replaces the usual line both while starting and in the problem state, but the
    // switch stays on only while starting. The studio button needs a running company on the
    // sources, as in the two cases with ports 47101 and 47102.
    const std::vector<Case> cases{
        {"stopped on its release", base, "On its release 1.4.2", false, false},
        {"stopped in the workshop", workshop, "On its release 1.4.2", false, false},
        {"stopped test bed", testbed, "Quorvane’s own test company", false, false},
        {"starting on its release", withFields(base, {{"state", "starting"}}), "Starting on its release 1.4.2", false, false},
        {"starting on the sources", withFields(workshop, {{"state", "starting"}}), "Starting on these sources", true, false},
        {"starting on the sources with a problem",
         withFields(workshop, {{"state", "starting"}, {"problem", "Building the sources"}}), "Building the sources", true, false},
        {"running on its release", withFields(base, {{"state", "running"}}), "Runs on its release 1.4.2", false, false},
        {"running on the sources", withFields(workshop, {{"state", "running"}, {"ports", ports}}),
         "On these sources, app 47101, studio 47102", true, true},
        {"running test bed", withFields(testbed, {{"state", "running"}, {"ports", ports}}),
         "On these sources, app 47101, studio 47102", true, true},
        {"problem with its text", withFields(base, {{"state", "problem"}, {"problem", "Port taken"}}), "Port taken", false, false},
        {"problem without a text", withFields(workshop, {{"state", "problem"}}), "Couldn’t start", false, false},
        {"started outside", withFields(workshop, {{"state", "external"}}), "Started outside this app", true, false},
        {"started outside on its release", withFields(base, {{"state", "external"}}), "Started outside this app", false, false},
    };
    for (const Case& c : cases) {
        const Company company = companyOf(c.company);
        EXPECT_EQ(WorkshopRow::statusLine(company), c.line) << c.name;
        EXPECT_EQ(WorkshopRow::loaded(company), c.on) << c.name;
        EXPECT_EQ(WorkshopRow::studioShown(company), c.studio) << c.name;
    }
}

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class FrameHomeTest : public WorkbenchKit::Test {};

// Keeps the order of the rows on the page, so comparing the list checks the order as well as the
// selection.
QStringList rowNames(const FrameHome& home)
{
    QStringList names;
    for (const WorkshopRow* row : home.rows())
        names << row->company().name;
    return names;
}

TEST_F(FrameHomeTest, ListsTheCompaniesThatCanRunOnTheSources)
{
    // Only the second and third qualify: one through canWorkshop, the other through its kind. The
    // first has neither and must not get a row.
    const QJsonObject plain = StatusFixture::company("plain");
    const QJsonObject able = withFields(StatusFixture::company("able"), {{"canWorkshop", true}});
    const QJsonObject bed = withFields(StatusFixture::company("bed"), {{"kind", "testbed"}});
    // The folder is built from the real home path so that the head's line has something to shorten
    // to "~".
    start(status({{plain}, {}, true, QDir::homePath() + QStringLiteral("/src/quorvane"), QStringLiteral("2.1.0-dev")}));
    FrameHome home(*store);
    home.resize(900, 600);
    home.show();
    EXPECT_EQ(home.windowTitle(), QStringLiteral("Quorvane"));
    // No company qualifies yet, but the head's line is filled in all the same.
    EXPECT_TRUE(home.rows().empty());
    EXPECT_EQ(home.sourcesText()->fullText(), QStringLiteral("Sources 2.1.0-dev in ~/src/quorvane"));

    // A later status has to update the open page in place, both rows and head's line. This folder
    // lies outside the home folder, so it is shown in full.
    showStatus(status({{plain, able, bed}, {}, true, QStringLiteral("/opt/quorvane"), QStringLiteral("2.2.0")}));
    EXPECT_EQ(rowNames(home), (QStringList{"Able", "Bed"}));
    EXPECT_EQ(home.sourcesText()->fullText(), QStringLiteral("Sources 2.2.0 in /opt/quorvane"));

    // Without a version or a folder the line keeps its words around nothing.
    showStatus(status({{bed}, {}, true}));
    EXPECT_EQ(rowNames(home), QStringList{"Bed"});
    // The double space is expected: an empty version sits between "Sources " and " in ", and an
    // empty folder follows.
    EXPECT_EQ(home.sourcesText()->fullText(), QStringLiteral("Sources  in "));
}

TEST_F(FrameHomeTest, TheSwitchFollowsTheEngineAndIsHeldWhileBusyOrOutside)
{
    // The same workshop settings in three states, so differences between the rows come from the
    // state alone.
    const QJsonObject outside = withFields(StatusFixture::company("outside", "external"), {{"canWorkshop", true}, {"mode", "workshop"}});
    const QJsonObject starting = withFields(StatusFixture::company("warm", "starting"), {{"canWorkshop", true}, {"mode", "workshop"}});
    const QJsonObject running = withFields(StatusFixture::company("hot", "running"), {{"canWorkshop", true}, {"mode", "workshop"}});
    start(status({{outside, starting, running}, {}, true, QStringLiteral("/src")}));
    FrameHome home(*store);
    home.show();
    // Fatal, because the rows are taken by index next, in the order the status lists them.
    ASSERT_EQ(home.rows().size(), 3u);
    const WorkshopRow* out = home.rows()[0];
    const WorkshopRow* warm = home.rows()[1];
    const WorkshopRow* hot = home.rows()[2];
    // A company started outside the app can't be switched from here, but its switch still shows
    // that it is on the sources.
    EXPECT_FALSE(out->loadSwitch()->isEnabled());
    EXPECT_TRUE(out->loadSwitch()->isChecked());
    EXPECT_FALSE(out->studioButton()->isVisibleTo(&home));
    EXPECT_EQ(out->statusText()->fullText(), QStringLiteral("Started outside this app"));
    EXPECT_TRUE(warm->loadSwitch()->isChecked());
    // Starting alone doesn't hold the switch; the busy mark set further down does.
    EXPECT_TRUE(warm->loadSwitch()->isEnabled());
    EXPECT_FALSE(warm->studioButton()->isVisibleTo(&home));
    EXPECT_TRUE(hot->studioButton()->isVisibleTo(&home));
    EXPECT_EQ(hot->loadSwitch()->accessibleName(), QStringLiteral("Load Hot"));

    // Marked busy by hand, without an engine call, to show that the mark alone disables the switch
    // and shows the spinner. The row pointers taken earlier are used again, so the rows must
    // survive this update.
    store->busy.insert(QStringLiteral("warm"));
    settle();
    EXPECT_FALSE(warm->loadSwitch()->isEnabled());
    EXPECT_TRUE(warm->spinner()->isVisibleTo(&home));
    EXPECT_FALSE(hot->spinner()->isVisibleTo(&home));
}

TEST_F(FrameHomeTest, SwitchingLoadsACompanyOntoTheSourcesAndBack)
{
    // The company as the engine reports it before and after loading. Both describe the same
    // "acme", so its row should change rather than be replaced: the switch taken from it below is
    // used until the end of the test.
    const QJsonObject stopped = withFields(StatusFixture::company("acme"), {{"canWorkshop", true}});
    const QJsonObject loaded = withFields(StatusFixture::company("acme", "running"), {{"canWorkshop", true}, {"mode", "workshop"}});
    start(status({{stopped}, {}, true, QStringLiteral("/src")}));
    engine.on({"mode", "acme", "workshop"}, FakeEngine::Reply::json(stopped));
    engine.on({"start", "acme"}, FakeEngine::Reply::json(loaded));
    engine.on({"stop", "acme"}, FakeEngine::Reply::json(stopped));
    engine.on({"mode", "acme", "release"}, FakeEngine::Reply::json(stopped));
    // Any local-status call made for this company gets an error, and the last check requires that
    // no message is left in the store.
    engine.on({"local-status", "acme"}, FakeEngine::Reply::error(QStringLiteral("No device access.")));
    FrameHome home(*store);
    home.resize(900, 600);
    home.show();
    // The click and the key press below go to a real window, which has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));
    ASSERT_EQ(home.rows().size(), 1u);
    ToggleSwitch* toggle = home.rows()[0]->loadSwitch();
    EXPECT_FALSE(toggle->isChecked());

    // On: "mode" to the workshop, then "start"; the switch shows the engine's state meanwhile.
    engine.on({"status"}, FakeEngine::Reply::json(status({{loaded}, {}, true, QStringLiteral("/src")})));
    QTest::mouseClick(toggle, Qt::LeftButton);
    // The click must not flip the switch by itself; it turns only when a status reports the
    // company as loaded.
    EXPECT_FALSE(toggle->isChecked());
    ASSERT_TRUE(engine.waitForCalls({"start", "acme"}));
    // Waits for the end of the work and for the switch to follow, since neither is certain to have
    // happened once "start" has been sent.
    ASSERT_TRUE(waitFor([&] { return !store->busy.contains(QStringLiteral("acme")) && toggle->isChecked(); }));
    settle();
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_EQ(calls({"mode", "acme", "workshop"}), 1);
    EXPECT_TRUE(home.rows()[0]->studioButton()->isVisibleTo(&home));

    // Off, from the keyboard: stopped, then back to its release, and not started again.
    engine.on({"status"}, FakeEngine::Reply::json(status({{stopped}, {}, true, QStringLiteral("/src")})));
    toggle->setFocus();
    QTest::keyClick(toggle, Qt::Key_Space);
    ASSERT_TRUE(engine.waitForCalls({"mode", "acme", "release"}));
    ASSERT_TRUE(waitFor([&] { return !store->busy.contains(QStringLiteral("acme")) && !toggle->isChecked(); }));
    EXPECT_EQ(calls({"stop", "acme"}), 1);
    // Still one, from switching on: going back to the release must not start the company again.
    EXPECT_EQ(calls({"start", "acme"}), 1);
    // Keeps just the calls whose second word is the company. value(1) gives an empty string for a
    // one-word call such as "status", so those drop out without an index check.
    std::vector<QString> order;
    for (const FakeEngine::Call& call : engine.calls())
        if (call.words.value(1) == QLatin1String("acme"))
            order.push_back(call.words.join(QLatin1Char(' ')));
    // Gives the position of the first match, or the size of the list when there is none. A missing
    // earlier call therefore fails the comparison, and the later calls are already known to have
    // been made from the checks above.
    const auto at = [&](const QString& words) { return std::find(order.begin(), order.end(), words) - order.begin(); };
    EXPECT_LT(at("mode acme workshop"), at("start acme"));
    EXPECT_LT(at("stop acme"), at("mode acme release"));
    EXPECT_FALSE(store->message().has_value());
}

} // namespace
