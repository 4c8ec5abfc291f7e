/*
 * Checks which rows MoreList offers for a given store state, and what its widget does when a row
 * is clicked, pressed or reached by keys. A test fills the store through start and then by direct
 * puts, and compares titles, either from the static MoreList::rows or from a live menu. Clicks are
 * followed by settle, because a row's action may run after the click has returned. The results
 * come out in two places: the three callbacks write to the fixture's events in order, while sheets
 * land in the shared view.
 */
#include "WindowWidgetsKit.h"

#include "FakeOpener.h"
#include "LauncherViewState.h"
#include "MoreList.h"
#include "PanelRow.h"

#include <QApplication>
#include <QJsonArray>
#include <QRegularExpression>

using namespace WindowPieces;

namespace {

const QString allKnown = QStringLiteral("tavrel knows changes, publish-live, get-live, try-change and try-request.");

// Takes the status by value, so the caller's object stays unchanged and calls can be nested to set
// several keys.
QJsonObject withStatus(QJsonObject status, const QString& key, const QJsonValue& value)
{
    status[key] = value;
    return status;
}

// The name is the id in capitals: "north" gives NORTH at north.example.
QJsonObject server(const QString& id)
{
    return QJsonObject{{"id", id}, {"name", id.toUpper()}, {"host", id + ".example"}};
}

} // namespace

class MoreMenu : public PiecesTest {
protected:
    // Handed to the menus of menu(); a row that opens a sheet leaves it here and adds nothing to
    // events but "close".
    LauncherViewState view;
    // What happened, in order.
    QStringList events;

    // Asks the static rows, so no widget is needed. Dividers become "—", the same form the
    // widget's own titles() gives, so the two lists can be compared directly.
    QStringList titles() const
    {
        QStringList out;
        for (const MoreRow& row : MoreList::rows(*store))
            out << (row.kind == MoreRow::Kind::divider ? QStringLiteral("—") : row.title);
        return out;
    }

    // The callbacks capture the fixture, so a menu must not outlive it. Several menus in one test
    // write to the same events, which keeps their order across menus.
    std::unique_ptr<MoreList> menu()
    {
        return std::make_unique<MoreList>(
            *store, view, [this] { events << "close"; },
            [this](const WorkbenchPage& page) {
                // Kind and id in one string; showed() must build exactly the same form, or the
                // comparisons fail.
                events << QStringLiteral("show %1 %2").arg(int(page.kind())).arg(page.id());
            },
            [this] { events << "settings"; });
    }

    static QString showed(WorkbenchPage page) { return QStringLiteral("show %1 %2").arg(int(page.kind())).arg(page.id()); }
};

TEST_F(MoreMenu, WithoutACompanyOnlySettings)
{
    start({});
    EXPECT_EQ(titles(), QStringList{"Settings..."});
    auto m = menu();
    EXPECT_EQ(m->titles(), QStringList{"Settings..."});
    EXPECT_EQ(MoreList::settingsKey(), "Ctrl+,");
}

TEST_F(MoreMenu, AStoppedCompanyWithNothingElseToOffer)
{
    start({StatusFixture::company("acme", "stopped")});
    EXPECT_EQ(titles(), (QStringList{"Get Live's state...", "Get help", "Show support file", "Show log",
                                     "Light appearance", "Settings..."}));
    // The row names the appearance to change to, not the current one: the list above was made in
    // the dark, so index 4 read "Light appearance".
    Ink::setDark(false);
    EXPECT_EQ(titles()[4], "Dark appearance");
}

TEST_F(MoreMenu, RunningAndStartingCompanies)
{
    start({StatusFixture::company("acme", "running")});
    EXPECT_EQ(titles().mid(0, 2), (QStringList{"Open App", "Stop"}));

    // A starting company can be stopped but not yet opened, so Stop moves up to index 0.
    showStatus({StatusFixture::company("acme", "starting")});
    EXPECT_EQ(titles()[0], "Stop");
    EXPECT_FALSE(titles().contains("Open App"));
}

TEST_F(MoreMenu, TheDeviceAccessRow)
{
    start({deviceCompany("acme", "running")});
    // Revoked access on a running company adds a third row that stops first; once stopped, the
    // same access gives plain "Connect again" at the top.
    store->localAccess.put(QStringLiteral("acme"), QStringLiteral("revoked"));
    EXPECT_EQ(titles().mid(0, 3), (QStringList{"Open App", "Stop", "Stop and connect again"}));

    showStatus({deviceCompany("acme", "stopped")});
    // Put again after the new status, so the check does not depend on whether the entry outlives
    // showStatus.
    store->localAccess.put(QStringLiteral("acme"), QStringLiteral("revoked"));
    EXPECT_EQ(titles()[0], "Connect again");

    store->localAccess.put(QStringLiteral("acme"), QStringLiteral("request-required"));
    EXPECT_EQ(titles()[0], "Connect this computer");

    // The access still says request-required, but a connection in progress takes the connect row
    // away, and the next row becomes the first.
    store->connecting.put(QStringLiteral("acme"), ConnectPhase::checking);
    EXPECT_FALSE(titles().contains("Connect this computer"));
    EXPECT_EQ(titles()[0], "Get Live's state...");
}

TEST_F(MoreMenu, CommandsTheEngineLacksHideTheirRows)
{
    // This sentence is what tells the store which commands the engine has; get-live and
    // publish-live are left out of it.
    start({StatusFixture::company("acme")}, QStringLiteral("tavrel knows changes, try-change and try-request."));
    // "ahead" would offer publishing if the command were known, as WorkBuiltHereOffersPublishing
    // shows, so the missing row comes from the engine alone.
    store->changes.put(QStringLiteral("acme"), ChangesState::value(ChangesAnswer{"ahead", ChangeSide{}, {}, {}, {}}));
    EXPECT_FALSE(titles().contains("Get Live's state..."));
    EXPECT_FALSE(titles().contains("Publish to Live..."));
    EXPECT_EQ(titles()[0], "Get help");
}

TEST_F(MoreMenu, WorkBuiltHereOffersPublishing)
{
    start({StatusFixture::company("acme")});
    store->changes.put(QStringLiteral("acme"), ChangesState::value(ChangesAnswer{"ahead", ChangeSide{}, {}, {}, {}}));
    EXPECT_EQ(titles().mid(0, 2), (QStringList{"Get Live's state...", "Publish to Live..."}));
    auto m = menu();
    click(m->row("Publish to Live..."));
    settle();
    EXPECT_EQ(events, QStringList{"close"});
    EXPECT_EQ(view.sheet(), PageSheet::publish());
}

TEST_F(MoreMenu, TheWayBackRowAndItsDivider)
{
    start({StatusFixture::company("acme")});
    // One state of the way back, with the title it must give and whether the row has a second
    // line.
    struct Case {
        WayBackState back;
        QString title;
        bool detail;
    };
    // The third value picks the title: true takes back the last publish, false names the version
    // to go back to. A time that cannot be read costs the row its detail but not the row itself.
    const Case cases[] = {
        {WayBackState::available("2.5.0", std::nullopt, true, QString("This Mac keeps its data.")),
         "Take back the last publish...", false},
        {WayBackState::available("2.4.0", QString("2026-12-24T18:00:00Z"), false, std::nullopt), "Go back to 2.4.0...",
         true},
        {WayBackState::available("2.4.0", QString("not a time"), false, std::nullopt), "Go back to 2.4.0...", false},
    };
    for (const Case& c : cases) {
        store->wayBack.put(QStringLiteral("acme"), c.back);
        const std::vector<MoreRow> rows = MoreList::rows(*store);
        // Guards the reads of rows[0] and rows[1] below.
        ASSERT_GE(rows.size(), 2u);
        EXPECT_EQ(rows[0].kind, MoreRow::Kind::wayBack);
        EXPECT_EQ(rows[0].title, c.title);
        EXPECT_EQ(rows[0].detail.has_value(), c.detail) << c.title.toStdString();
        if (rows[0].detail) {
            EXPECT_TRUE(rows[0].detail->startsWith("Possible until ")) << rows[0].detail->toStdString();
        }
        EXPECT_EQ(rows[1].kind, MoreRow::Kind::divider);
    }
    // Neither state may leave a row or a lone divider behind, so the first title is the ordinary
    // one again.
    for (const WayBackState& none : {WayBackState::checking(), WayBackState::none()}) {
        store->wayBack.put(QStringLiteral("acme"), none);
        EXPECT_EQ(titles()[0], "Get Live's state...");
    }

    store->wayBack.put(QStringLiteral("acme"), cases[0].back);
    auto m = menu();
    click(m->row("Take back the last publish..."));
    settle();
    EXPECT_EQ(events, QStringList{"close"});
    // Version, flag and note travel unchanged from the state into the sheet.
    EXPECT_EQ(view.sheet(), PageSheet::wayBack("2.5.0", true, QString("This Mac keeps its data.")));
}

TEST_F(MoreMenu, EachOpeningChecksTheWayBackAndTheRowAppearsWhenItIsThere)
{
    start({StatusFixture::company("acme")});
    // The reply is held back until release("plan"), which gives the test time to see the menu
    // while the answer is still out.
    engine.on({"revert-live", "acme", "--dry-run"},
              FakeEngine::Reply().waitFor("plan").line(QJsonObject{
                  {"kind", "result"}, {"ok", true}, {"to", QJsonObject{{"version", "2.4.0"}}},
                  {"from", QJsonObject{{"version", "2.5.0"}}}}));
    auto m = menu();
    m->show();
    ASSERT_TRUE(engine.waitForCalls({"revert-live", "acme", "--dry-run"}));
    EXPECT_EQ(store->wayBack.entry(QStringLiteral("acme"))->kind(), WayBackState::Kind::checking);
    EXPECT_EQ(m->titles()[0], "Get Live's state...");
    engine.release("plan");
    // The title takes the version under "to", 2.4.0, not the 2.5.0 under "from".
    ASSERT_TRUE(waitFor([&] { return m->titles()[0] == "Go back to 2.4.0..."; }));
    EXPECT_EQ(m->titles()[1], "—");

    m->hide();
    m->show();
    // A count of 2 shows that the answer found at the first opening is not reused: showing the
    // menu again asks the engine again.
    EXPECT_TRUE(engine.waitForCalls({"revert-live", "acme", "--dry-run"}, 2));
}

TEST_F(MoreMenu, TheToolsGroup)
{
    const QJsonObject plain = StatusFixture::status({StatusFixture::company("acme")});
    startWith(withStatus(withStatus(plain, "servers", QJsonArray{server("north"), server("south")}), "frame", "/f"));
    // Outside developer mode a frame offers nothing; the servers do.
    EXPECT_EQ(titles().mid(titles().indexOf("Light appearance") + 1),
              (QStringList{"—", "Servers...", "Settings..."}));
    auto m = menu();
    click(m->row("Servers..."));
    settle();
    // With two servers the row opens the page of the first in the list, north.
    EXPECT_EQ(events, (QStringList{"close", showed(WorkbenchPage::server("north"))}));
}

TEST_F(MoreMenu, DeveloperModeAddsTheUpdateTheTryPageAndTheSources)
{
    QJsonObject acme = StatusFixture::company("acme");
    // The frame alone adds no rows in TheToolsGroup; with quickLookAllowed beside it the store is
    // in developer mode.
    startWith(withStatus(withStatus(StatusFixture::status({acme}), "frame", "/f"), "quickLookAllowed", true));
    ASSERT_TRUE(store->developerMode());
    VersionChoices choices;
    VersionChoice newer;
    newer.version = "1.6.0";
    newer.runs = "live-first";
    choices.choices.push_back(newer);
    store->choices.put(QStringLiteral("acme"), choices);
    const QStringList t = titles();
    EXPECT_TRUE(t.contains("Update to 1.6.0...")) << t.join(" | ").toStdString();
    // Developer mode opens the try page for every company, so the group holds it as well.
    EXPECT_EQ(t.mid(t.indexOf("Light appearance") + 1),
              (QStringList{"—", "Try a change...", "Quorvane sources...", "Settings..."}));

    auto m = menu();
    click(m->row("Update to 1.6.0..."));
    settle();
    EXPECT_EQ(view.sheet(), PageSheet::update(newer));
    m = menu();
    click(m->row("Quorvane sources..."));
    settle();
    // This menu is a temporary, destroyed at the end of the statement and so before settle. Its
    // close and its page must still arrive.
    click(menu()->row("Try a change..."));
    settle();
    // The first "close" belongs to the update row, whose sheet went to the view, so two closes
    // stand side by side.
    EXPECT_EQ(events, (QStringList{"close", "close", showed(WorkbenchPage::sources()), "close",
                                   showed(WorkbenchPage::tryChange("acme"))}));
}

TEST_F(MoreMenu, EveryRowClosesTheMenuBeforeItActs)
{
    start({StatusFixture::company("acme", "running")});
    engine.on({"stop", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "stopped")));
    {
        auto m = menu();
        click(m->row("Stop"));
        settle();
        // The stop has started by the time the click returns; the menu was closed before it.
        EXPECT_EQ(events, QStringList{"close"});
        // Either the stop is still marked busy or the engine has already been called; which one is
        // seen depends on the machine's speed.
        EXPECT_TRUE(store->busy.contains(QStringLiteral("acme")) || calls({"stop", "acme"}) == 1);
    }
    ASSERT_TRUE(engine.waitForCalls({"stop", "acme"}));
    // Waits for the stop to finish, so the rows clicked next belong to a settled company and
    // events can be cleared.
    ASSERT_TRUE(waitFor([&] { return store->busy->empty(); }));

    events.clear();
    {
        auto m = menu();
        click(m->row("Show log"));
        settle();
    }
    {
        auto m = menu();
        click(m->row("Get Live's state..."));
        settle();
    }
    {
        auto m = menu();
        click(m->row("Settings..."));
        settle();
    }
    EXPECT_EQ(events, (QStringList{"close", showed(WorkbenchPage::log("acme")), "close", "close", "settings"}));
    EXPECT_EQ(view.sheet(), PageSheet::getLive());
}

TEST_F(MoreMenu, OpenAppAsksTheEngineToOpenTheApp)
{
    start({StatusFixture::company("acme", "running")});
    engine.on({"open", "acme", "app", "--hand-back"}, FakeEngine::Reply::json(QJsonObject{{"ok", true}}));
    FakeOpener opener;
    // The opener is a local, so the previous one must be put back before the test ends. Keep the
    // checks in between as EXPECT: a failing ASSERT would return early and leave a pointer to a
    // dead object.
    DesktopOpener* before = DesktopOpener::setCurrent(&opener);
    auto m = menu();
    click(m->row("Open App"));
    settle();
    EXPECT_EQ(events, QStringList{"close"});
    EXPECT_TRUE(engine.waitForCalls({"open", "acme", "app", "--hand-back"}));
    DesktopOpener::setCurrent(before);
}

TEST_F(MoreMenu, TheRowsFollowTheStoreWhileTheMenuIsOpen)
{
    start({StatusFixture::company("acme", "stopped")});
    auto m = menu();
    EXPECT_EQ(m->row("Stop"), nullptr);
    showStatus({StatusFixture::company("acme", "running")});
    settle();
    EXPECT_NE(m->row("Stop"), nullptr);
    // After settling, the open widget must show exactly what a fresh call of MoreList::rows gives.
    EXPECT_EQ(m->titles(), titles());
}

TEST_F(MoreMenu, OpenLiveOpensTheLivePlacesAddressInTheBrowser)
{
    start({StatusFixture::company("acme", "stopped")});
    EXPECT_FALSE(titles().contains("Open Live"));
    PlaceView live;
    live.name = "Live";
    live.state = "ok";
    live.appUrl = "https://acme.example/app";
    // Differs from the app address, so the check below also proves which of the two is opened.
    live.studioUrl = "https://acme.example/studio";
    store->places.put(QStringLiteral("acme"), std::vector<PlaceView>{live});
    EXPECT_EQ(titles()[0], "Open Live");

    FakeOpener opener;
    DesktopOpener* before = DesktopOpener::setCurrent(&opener);
    auto m = menu();
    click(m->row("Open Live"));
    // Nothing is opened during the click itself; the address goes out in a later turn of the event
    // loop, after the menu has closed.
    EXPECT_TRUE(opener.opened.isEmpty());
    settle();
    EXPECT_EQ(events, QStringList{"close"});
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://acme.example/app")});
    DesktopOpener::setCurrent(before);
}

namespace {

// The accent's share in a pixel of a row's ground: blue above red.
int tintAt(QWidget* row)
{
    // Four pixels from the right edge at half height, clear of the title. The position comes from
    // the picture's size, not the row's, so it also holds when a point has more than one pixel.
    const QImage picture = row->grab().toImage();
    const QRgb c = picture.pixel(picture.width() - 4, picture.height() / 2);
    // A grey of any brightness gives 0, so dark and light grounds are measured by the same scale.
    return qBlue(c) - qRed(c);
}

} // namespace

TEST_F(MoreMenu, RowsFollowThePointerAndTheKeysAndReturnActs)
{
    start({StatusFixture::company("acme", "running")});
    auto m = menu();
    m->show();
    QApplication::setActiveWindow(m.get());
    // Without an active window QApplication::focusWidget() is null and the key checks below could
    // not work.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m.get()));
    QWidget* log = m->row("Show log");
    QWidget* live = m->row("Get Live's state...");
    QWidget* settings = m->row("Settings...");
    ASSERT_TRUE(log && live && settings);
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        Ink::setDark(dark);
        // Measured anew in each appearance. With 0 at rest, hovering must give at least 9, and a
        // press over a hover of 9 at least 14.
        const int atRest = tintAt(log);
        // Under the pointer: the pressed tint's colour, fainter than a press.
        QTest::mouseMove(log, log->rect().center());
        ASSERT_TRUE(waitFor([&] { return log->underMouse(); }, 5000));
        const int hovered = tintAt(log);
        EXPECT_GT(hovered, atRest + 8) << "the row under the pointer shows no tint";
        QTest::mousePress(log, Qt::LeftButton, {}, log->rect().center());
        EXPECT_GT(tintAt(log), hovered + 4) << "a press is no stronger than the pointer";
        // Let go outside: nothing acts.
        QTest::mouseMove(m.get(), QPoint(1, 1));
        QTest::mouseRelease(m.get(), Qt::LeftButton, {}, QPoint(1, 1));
        // Moves onto another row, so the pointer has truly left the log row before its tint is
        // read again.
        QTest::mouseMove(settings, settings->rect().center());
        ASSERT_TRUE(waitFor([&] { return !log->underMouse(); }, 5000));
        EXPECT_LE(tintAt(log), atRest + 2) << "the tint stayed after the pointer left";
    }
    Ink::setDark(true);
    // Gives a late action the chance to show itself before events is checked to be empty.
    settle();
    EXPECT_TRUE(events.isEmpty());

    // Up and Down go from row to row, over the dividers, round from the last to the first.
    const QStringList wanted = m->titles().filter(QRegularExpression("^[^—]"));
    // The loop presses Down once per row, so the walk starts here and must end here.
    live->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < wanted.size(); ++i) {
        auto* focused = qobject_cast<PanelRow*>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr);
        // A row may carry its title as accessible name or as plain text; the name goes first.
        reached << (focused->accessibleName().isEmpty() ? focused->text() : focused->accessibleName());
        QTest::keyClick(focused, Qt::Key_Down);
    }
    // Turns the list so that it begins at the focused row: A, B, C, D from C becomes C, D, A, B.
    // Open App and Stop, which stand above it, come last.
    QStringList fromLive = wanted.mid(wanted.indexOf("Get Live's state...")) + wanted.mid(0, wanted.indexOf("Get Live's state..."));
    EXPECT_EQ(reached, fromLive);
    EXPECT_EQ(QApplication::focusWidget(), live);
    QTest::keyClick(live, Qt::Key_End);
    EXPECT_EQ(QApplication::focusWidget(), settings);
    // Down from the last row wraps to the first, and Up from there wraps back to the last.
    QTest::keyClick(settings, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), settings);

    // Return acts on the row the keys are on.
    log->setFocus(Qt::TabFocusReason);
    QTest::keyClick(log, Qt::Key_Return);
    settle();
    EXPECT_EQ(events, (QStringList{"close", showed(WorkbenchPage::log("acme"))}));
}

// The way back's answer adds its row while the menu is open: the other rows stay as they are, so
// a press on one of them goes on.
TEST_F(MoreMenu, TheWayBackRowComingInKeepsAPressInProgress)
{
    start({StatusFixture::company("acme", "running")});
    auto m = menu();
    m->show();
    QWidget* log = m->row("Show log");
    ASSERT_NE(log, nullptr);
    // Held down while the store changes; the release comes only after the new row is in.
    QTest::mousePress(log, Qt::LeftButton, {}, log->rect().center());
    store->wayBack.put(QStringLiteral("acme"), WayBackState::available("2.4.0", std::nullopt, false, std::nullopt));
    settle();
    ASSERT_EQ(m->titles()[0], "Go back to 2.4.0...");
    // Compares the pointers, not the titles: a new widget with the same title would not know of
    // the press, and the release would do nothing.
    ASSERT_EQ(m->row("Show log"), log) << "the row was made again";
    QTest::mouseRelease(log, Qt::LeftButton, {}, log->rect().center());
    settle();
    EXPECT_EQ(events, (QStringList{"close", showed(WorkbenchPage::log("acme"))}));
}
