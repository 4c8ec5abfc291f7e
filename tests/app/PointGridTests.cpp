#include "WindowWidgetsKit.h"

#include "PointGrid.h"
#include "PointSwitch.h"
#include "StateWord.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>

using namespace WindowPieces;

class Grid : public PiecesTest {
protected:
    std::unique_ptr<PointGrid> grid()
    {
        auto g = std::make_unique<PointGrid>(*store);
        g->resize(440, 620);
        g->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(g.get()));
        settle();
        return g;
    }

    static void press(PointSwitch* point)
    {
        QTest::mousePress(point, Qt::LeftButton, Qt::NoModifier, point->rect().center());
    }
    static void release(PointSwitch* point)
    {
        QTest::mouseRelease(point, Qt::LeftButton, Qt::NoModifier, point->rect().center());
    }
};

TEST_F(Grid, TwoColumnsInTheEngineOrder)
{
    start({StatusFixture::company("acme"), StatusFixture::company("beta"), StatusFixture::company("cora")});
    auto g = grid();
    EXPECT_EQ(g->cellIds(), (std::vector<QString>{"acme", "beta", "cora"}));
    const auto at = [&](const QString& id) { return g->pointSwitch(id)->mapTo(g.get(), QPoint(0, 0)); };
    EXPECT_EQ(at("acme").y(), at("beta").y());
    EXPECT_EQ(at("beta").x() - at("acme").x(), 190);
    EXPECT_EQ(at("cora").x(), at("acme").x());
    EXPECT_GT(at("cora").y(), at("acme").y() + 132);
    EXPECT_GE(at("acme").y(), 52 + 30);
    EXPECT_EQ(g->pointSwitch("acme")->pointSize(), 132);
    EXPECT_TRUE(g->pointSwitch("acme")->compact());
    EXPECT_EQ(g->nameButton("beta")->accessibleName(), "Open Beta");
}

TEST_F(Grid, ClicksActByTheCompanysGridRule)
{
    start({StatusFixture::company("acme", "stopped"), StatusFixture::company("beta", "running"),
           deviceCompany("cora", "stopped")});
    // Cora waits for the user to confirm this computer in the browser.
    store->localAccess.put(QStringLiteral("cora"), QStringLiteral("awaiting_confirmation"));
    store->showingAll = true;
    engine.on({"start", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "starting")));
    engine.on({"open", "beta", "studio", "--hand-back"}, FakeEngine::Reply::json(QJsonObject{{"ok", true}}));
    auto g = grid();

    click(g->pointSwitch("acme"));
    EXPECT_TRUE(engine.waitForCalls({"start", "acme"}));

    click(g->pointSwitch("beta"));
    EXPECT_TRUE(engine.waitForCalls({"open", "beta", "studio", "--hand-back"}));
    EXPECT_TRUE(store->showingAll());

    click(g->pointSwitch("cora"));
    EXPECT_EQ(store->selected(), "cora");
    EXPECT_FALSE(store->showingAll());
}

TEST_F(Grid, TheNameSelectsTheCompanyWhateverItsState)
{
    start({StatusFixture::company("acme", "running"), StatusFixture::company("beta", "starting")});
    for (const QString& id : QStringList{"acme", "beta"}) {
        store->showingAll = true;
        auto g = grid();
        click(g->nameButton(id));
        EXPECT_EQ(store->selected(), id);
        EXPECT_FALSE(store->showingAll());
    }
}

TEST_F(Grid, ACellKeepsItsSwitchAndItsPressAcrossANewStatus)
{
    start({StatusFixture::company("acme", "running"), StatusFixture::company("beta", "stopped")});
    engine.on({"stop", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "stopped")));
    auto g = grid();
    QPointer<PointSwitch> point = g->pointSwitch("acme");
    press(point);
    // A new status arrives while the user holds the point.
    QJsonObject beta = StatusFixture::company("beta", "stopped");
    beta["name"] = "Beta Two";
    showStatus({StatusFixture::company("acme", "running"), beta});
    settle();
    ASSERT_TRUE(point);
    EXPECT_EQ(g->pointSwitch("acme"), point.data());
    // Still held, or, when the new status took long, already held long enough to stop: then the
    // stop is on its way to the engine, though the stopping company's presence may have cleared
    // the ring before the engine was even started.
    EXPECT_TRUE(point->logic().pressed() || point->logic().stopping()
                || waitFor([&] { return calls({"stop", "acme"}) > 0; }));
    ASSERT_TRUE(waitFor([&] { return point->logic().stopping() || calls({"stop", "acme"}) > 0; }));
    release(point);
    EXPECT_TRUE(engine.waitForCalls({"stop", "acme"}));
    EXPECT_EQ(g->nameButton("beta")->accessibleName(), "Open Beta Two");
}

TEST_F(Grid, HoldingAStartingPointCancelsItsStart)
{
    start({StatusFixture::company("acme", "starting")});
    engine.on({"stop", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "stopped")));
    auto g = grid();
    PointSwitch* point = g->pointSwitch("acme");
    press(point);
    // The hold takes a second; starting the engine for the stop can take longer on a loaded machine.
    ASSERT_TRUE(waitFor([&] { return calls({"stop", "acme"}) > 0; }));
    release(point);
    EXPECT_EQ(g->caption("acme"), QString());
}

TEST_F(Grid, AShortPressOnAStartingPointShowsOneHintThatClearsAfterItsTime)
{
    QJsonObject acme = StatusFixture::company("acme", "starting");
    QJsonObject beta = StatusFixture::company("beta", "starting");
    beta["start"] = QJsonObject{{"step", 1}, {"of", 4}, {"line", "Building the studio"}};
    start({acme, beta});
    auto g = grid();
    const QString betaLine = g->caption("beta");

    click(g->pointSwitch("acme"));
    EXPECT_EQ(g->caption("acme"), "Hold to cancel");
    EXPECT_EQ(calls({"start", "acme"}), 0);

    // A second nudge moves the hint; the first cell returns to its own line.
    click(g->pointSwitch("beta"));
    EXPECT_EQ(g->caption("beta"), "Hold to cancel");
    EXPECT_NE(g->caption("acme"), "Hold to cancel");
    EXPECT_EQ(g->cancelHint(), "beta");

    QTest::qWait(PointGrid::hintMilliseconds / 2);
    click(g->pointSwitch("beta"));
    QElapsedTimer sinceSecond;
    sinceSecond.start();
    QTest::qWait(PointGrid::hintMilliseconds * 3 / 4);
    // Kept for its full time from the latest nudge (when this machine kept up with the wait).
    if (sinceSecond.elapsed() < PointGrid::hintMilliseconds - 100) {
        EXPECT_EQ(g->caption("beta"), "Hold to cancel");
    }
    ASSERT_TRUE(waitFor([&] { return !g->cancelHint().has_value(); }));
    EXPECT_EQ(g->caption("beta"), betaLine);
}

// The hint stays its full 1.6 s after the nudge, also when it would end just past a whole second
// of the clock, where a timer that may round its end to a round moment would clear it early.
TEST_F(Grid, TheHintStaysItsFullTimeAfterTheNudge)
{
    start({StatusFixture::company("acme", "starting")});
    auto g = grid();
    ASSERT_NE(g->pointSwitch("acme"), nullptr);
    // The hint would end 40 to 65 ms after a whole second of the steady clock.
    const auto fraction = [] {
        using namespace std::chrono;
        return int(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() % 1000);
    };
    ASSERT_TRUE(waitFor([&] { return fraction() >= 440 && fraction() < 465; }));
    QElapsedTimer sinceNudge;
    sinceNudge.start();
    click(g->pointSwitch("acme"));
    ASSERT_EQ(g->cancelHint(), "acme");
    ASSERT_TRUE(waitFor([&] { return !g->cancelHint().has_value(); }));
    EXPECT_GE(sinceNudge.elapsed(), PointGrid::hintMilliseconds);
}

TEST_F(Grid, TheClickOfADoubleClickThatStartedACompanyShowsNoHint)
{
    start({StatusFixture::company("acme", "stopped")});
    engine.on({"start", "acme"}, FakeEngine::Reply().waitFor("start").line(StatusFixture::company("acme", "starting")));
    auto g = grid();
    // This machine may be slow between the two clicks; the user's double click is slow too.
    const SlowDoubleClick slow;
    click(g->pointSwitch("acme"));
    settle();
    // The start shows at once, so the second click lands on a starting point.
    ASSERT_TRUE(g->pointSwitch("acme")->presence().holdCancels);
    click(g->pointSwitch("acme"));
    EXPECT_EQ(g->cancelHint(), std::nullopt);
    EXPECT_NE(g->caption("acme"), "Hold to cancel");
    engine.release("start");
    EXPECT_TRUE(engine.waitForCalls({"start", "acme"}));
    EXPECT_EQ(calls({"start", "acme"}), 1);
}

TEST_F(Grid, AGoneCompanyTakesItsCellWithIt)
{
    start({StatusFixture::company("acme"), StatusFixture::company("beta"), StatusFixture::company("cora")});
    auto g = grid();
    QPointer<PointSwitch> cora = g->pointSwitch("cora");
    showStatus({StatusFixture::company("cora"), StatusFixture::company("acme")});
    settle();
    EXPECT_EQ(g->cellIds(), (std::vector<QString>{"cora", "acme"}));
    EXPECT_EQ(g->pointSwitch("cora"), cora.data());
    EXPECT_EQ(g->pointSwitch("beta"), nullptr);
}

TEST_F(Grid, CellsAreMadeAsTheirRowsScrollIntoView)
{
    std::vector<QJsonObject> companies;
    for (const QString& id : QStringList{"a1", "a2", "b1", "b2", "c1", "c2", "d1", "d2", "e1", "e2"})
        companies.push_back(StatusFixture::company(id, "stopped"));
    start(companies);
    auto g = grid();
    ASSERT_TRUE(waitFor([&] { return g->pointSwitch("a1") != nullptr; }));
    EXPECT_NE(g->pointSwitch("b2"), nullptr);
    EXPECT_EQ(g->pointSwitch("e1"), nullptr);
    EXPECT_EQ(g->cellIds().size(), 10u);

    auto* scroll = g->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    QPointer<PointSwitch> first = g->pointSwitch("a1");
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    ASSERT_TRUE(waitFor([&] { return g->pointSwitch("e2") != nullptr; }));
    // The cells made before stay as they are.
    EXPECT_EQ(g->pointSwitch("a1"), first.data());
}

// A long grid makes only the cells near its view: those a screen away are given back, except one
// whose point is still held down.
TEST_F(Grid, CellsFarOutOfViewAreGivenBackUnlessPressed)
{
    std::vector<QJsonObject> companies;
    for (int i = 0; i < 60; ++i)
        companies.push_back(StatusFixture::company(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), "stopped"));
    start(companies);
    auto g = grid();
    ASSERT_TRUE(waitFor([&] { return g->pointSwitch("c00") != nullptr; }));
    const auto made = [&] {
        int n = 0;
        for (const QString& id : g->cellIds())
            n += g->pointSwitch(id) != nullptr;
        return n;
    };
    EXPECT_LT(made(), 12);
    EXPECT_EQ(g->cellIds().size(), 60u);

    QPointer<PointSwitch> held = g->pointSwitch("c01");
    press(held);
    auto* bar = g->findChild<QScrollArea*>()->verticalScrollBar();
    bar->setValue(bar->maximum());
    ASSERT_TRUE(waitFor([&] { return g->pointSwitch("c59") != nullptr; }));
    EXPECT_EQ(g->pointSwitch("c00"), nullptr);
    EXPECT_EQ(g->pointSwitch("c01"), held.data());
    EXPECT_LT(made(), 14);

    release(held);
    bar->setValue(bar->maximum() - 1);
    EXPECT_EQ(g->pointSwitch("c01"), nullptr);
    bar->setValue(0);
    EXPECT_NE(g->pointSwitch("c00"), nullptr);
    EXPECT_EQ(g->pointSwitch("c59"), nullptr);
}

// Rows stand 28 points apart, from the state words of one row to the points of the next; the
// caption under a word lies in that gap and takes no room of its own.
TEST_F(Grid, RowsStand28PointsApartAndTheCaptionLiesInTheGap)
{
    start({StatusFixture::company("acme", "starting"), StatusFixture::company("beta"), StatusFixture::company("cora")});
    auto g = grid();
    ASSERT_FALSE(g->caption("acme").isEmpty());
    QWidget* word = g->nameButton("acme")->findChild<StateWord*>();
    ASSERT_NE(word, nullptr);
    const int wordBottom = word->mapTo(g.get(), QPoint(0, word->height())).y();
    const int nextPoint = g->pointSwitch("cora")->mapTo(g.get(), QPoint(0, 0)).y();
    EXPECT_EQ(nextPoint - wordBottom, 28);
    // The caption lies inside its name button, so nothing cuts it, and above the next row.
    QWidget* button = g->nameButton("acme");
    EXPECT_GE(button->height(), word->geometry().bottom() + 21);
    EXPECT_LT(button->mapTo(g.get(), QPoint(0, button->height())).y(), nextPoint + 1);
}
