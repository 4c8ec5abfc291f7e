/*
 * These tests drive the menu bar panel and the tray icon with its menu from a shared store, with a
 * scripted engine answering their commands. A test first seeds the companies with start, builds a
 * panel or a status object on the store, then changes the store or clicks, and lets events settle
 * before it looks at the outcome. The tray glyph is checked both as a value and by counting pixels
 * of the rendered icon. The colour scheme's parsing is tested on its own, without store or engine.
 */
#include "WindowWidgetsKit.h"

#include "LeanButton.h"
#include "MenuBarPanelWindow.h"
#include "MenuBarStatus.h"
#include "DesktopColorScheme.h"

#include <QDBusVariant>
#include <QPainter>
#include "MenuBarView.h"
#include "MenuCompanyRow.h"
#include "PanelRow.h"
#include "ProgressSpinner.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

using namespace WindowPieces;

// Adds to the shared fixture a log of the callbacks that the panel and the tray make. Tests
// compare the complete list, so a callback that is missing, doubled or out of order fails them.
class MenuBar : public PiecesTest {
protected:
    QStringList events;

    // The view refers to the store and its callbacks capture the fixture, so start() has to come
    // first and the view must not outlive the test body.
    std::unique_ptr<MenuBarView> panel()
    {
        return std::make_unique<MenuBarView>(
            *store, [this] { events << "open main"; }, [this] { events << "quit"; });
    }

    std::unique_ptr<MenuBarStatus> status()
    {
        return std::make_unique<MenuBarStatus>(
            *store, [this] { events << "open main"; }, [this] { events << "quit"; });
    }

    // A company whose device access waits for the user's confirmation in the browser.
    void needsBrowser(const QString& id)
    {
        // Writes the state straight into the store instead of scripting an engine reply, so a test
        // reaches it in one step. The settle afterwards gives the views time to follow.
        store->localAccess.put(id, QStringLiteral("awaiting_confirmation"));
        settle();
    }
};

TEST_F(MenuBar, TheGlyphFollowsTheCompanies)
{
    start({});
    auto s = status();
    // Asks for the glyph twice: once computed from the store alone, once as the tray really shows
    // it, so a status object that fails to apply the result is caught too.
    EXPECT_EQ(MenuBarStatus::glyph(*store), (PointGlyph{false, false, 16}));
    EXPECT_EQ(s->shownGlyph(), (PointGlyph{false, false, 16}));

    showStatus({StatusFixture::company("acme", "running"), StatusFixture::company("beta", "stopped")});
    settle();
    EXPECT_TRUE(s->shownGlyph().running);
    EXPECT_FALSE(s->shownGlyph().needsYou);

    // A company that is starting, or that runs externally, has to light the glyph just as a
    // running one does.
    for (const QString& state : QStringList{"starting", "external"}) {
        showStatus({StatusFixture::company("acme", state)});
        settle();
        EXPECT_TRUE(s->shownGlyph().running) << state.toStdString();
    }

    // With nothing running and one company waiting for the browser, the two flags have to differ,
    // which shows that they are worked out independently.
    showStatus({StatusFixture::company("acme", "stopped"), deviceCompany("beta", "stopped")});
    needsBrowser("beta");
    EXPECT_FALSE(s->shownGlyph().running);
    EXPECT_TRUE(s->shownGlyph().needsYou);

    showStatus({StatusFixture::company("acme", "problem")});
    settle();
    EXPECT_TRUE(s->shownGlyph().needsYou);
    EXPECT_FALSE(s->tray().icon().isNull());
}

TEST_F(MenuBar, WithoutCompaniesThePanelSaysSo)
{
    start({});
    auto p = panel();
    EXPECT_TRUE(p->rows().empty());
    EXPECT_TRUE(p->emptyNoteShown());
    EXPECT_EQ(p->openButton()->text(), "Open Quorvane");
    EXPECT_EQ(p->quitButton()->accessibleName(), "Quit");
    EXPECT_EQ(p->width(), 290);
}

TEST_F(MenuBar, RowsOfARunningAStoppedABusyAndAStartingCompany)
{
    start({StatusFixture::company("acme", "running"), StatusFixture::company("beta", "stopped"),
           StatusFixture::company("cora", "starting")});
    auto p = panel();
    // An assertion that ends the test, because the lookups below dereference the rows they expect
    // to find.
    ASSERT_EQ(p->rows().size(), 3u);
    EXPECT_FALSE(p->emptyNoteShown());

    MenuCompanyRow* acme = p->row("acme");
    EXPECT_EQ(acme->shownName(), "Acme");
    EXPECT_EQ(acme->rowButton(), nullptr);
    ASSERT_NE(acme->stopButton(), nullptr);
    EXPECT_EQ(acme->stopButton()->accessibleName(), "Stop Acme");
    EXPECT_EQ(acme->startButton(), nullptr);

    MenuCompanyRow* beta = p->row("beta");
    EXPECT_EQ(beta->shownWord(), "Stopped");
    ASSERT_NE(beta->startButton(), nullptr);
    EXPECT_EQ(beta->startButton()->accessibleName(), "Start Beta");
    EXPECT_EQ(beta->stopButton(), nullptr);

    // A starting company shows no control of its own.
    MenuCompanyRow* cora = p->row("cora");
    EXPECT_EQ(cora->stopButton(), nullptr);
    EXPECT_EQ(cora->startButton(), nullptr);
    EXPECT_EQ(cora->spinner(), nullptr);

    // Marks the company busy after the panel is built. The row pointer taken earlier is used again
    // below, so the test also relies on the row being updated in place and not replaced.
    store->busy.insert(QStringLiteral("acme"));
    settle();
    EXPECT_NE(acme->spinner(), nullptr);
    EXPECT_EQ(acme->stopButton(), nullptr);
}

TEST_F(MenuBar, StopAndStartGoToTheEngineAndTheRowFollows)
{
    start({StatusFixture::company("acme", "running")});
    // The reply is held at the gate named "stop" until the test releases it. That keeps the
    // command under way long enough to see the spinner; an immediate reply could finish before the
    // check.
    engine.on({"stop", "acme"}, FakeEngine::Reply().waitFor("stop").line(StatusFixture::company("acme", "stopped")));
    auto p = panel();
    click(p->row("acme")->stopButton());
    ASSERT_TRUE(engine.waitForCalls({"stop", "acme"}));
    settle();
    EXPECT_NE(p->row("acme")->spinner(), nullptr);

    // The status reply has to be changed before the gate opens. Otherwise a status read that
    // follows the stop could still report the company as running, and the start button would not
    // appear.
    engine.on({"status"}, statusReply({StatusFixture::company("acme", "stopped")}));
    engine.release("stop");
    ASSERT_TRUE(waitFor([&] { return p->row("acme")->startButton() != nullptr; }));
    // The panel's plain stop: no hold, no cancel.
    EXPECT_EQ(calls({"stop", "acme"}), 1);

    engine.on({"start", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "starting")));
    engine.on({"status"}, statusReply({StatusFixture::company("acme", "starting")}));
    click(p->row("acme")->startButton());
    ASSERT_TRUE(engine.waitForCalls({"start", "acme"}));
    ASSERT_TRUE(waitFor([&] { return p->row("acme")->shownWord() == "Starting"; }));
}

TEST_F(MenuBar, ACompanyThatNeedsTheUserOpensTheMainWindowOnIt)
{
    start({StatusFixture::company("acme", "running"), deviceCompany("beta", "stopped")});
    // Set beforehand so that the check for false at the end proves that choosing the company
    // cleared it.
    store->showingAll = true;
    auto p = panel();
    needsBrowser("beta");
    MenuCompanyRow* beta = p->row("beta");
    ASSERT_NE(beta->rowButton(), nullptr);
    EXPECT_EQ(beta->rowButton()->rowHeight(), 40);
    EXPECT_EQ(beta->stopButton(), nullptr);
    EXPECT_EQ(beta->startButton(), nullptr);

    MenuBarPanelWindow window;
    // The test gives up its ownership here because the view moves into the window; the raw pointer
    // is kept just to reach the rows.
    auto* view = p.release();
    window.setContent(view);
    window.show();
    click(view->row("beta")->rowButton());
    EXPECT_EQ(events, QStringList{"open main"});
    EXPECT_EQ(store->selected(), "beta");
    EXPECT_FALSE(store->showingAll());
    EXPECT_FALSE(window.isVisible());
}

TEST_F(MenuBar, OpenQuorvaneAndQuitCloseThePanelFirst)
{
    start({StatusFixture::company("acme")});
    MenuBarPanelWindow window;
    // The callbacks record whether the window is visible at the moment they run. "open main, panel
    // closed" therefore proves the order, hide first and then call, which a check after the click
    // could not tell apart.
    auto* view = new MenuBarView(*store, [&] { events << QStringLiteral("open main, panel %1").arg(window.isVisible() ? "open" : "closed"); },
                                 [&] { events << QStringLiteral("quit, panel %1").arg(window.isVisible() ? "open" : "closed"); });
    window.setContent(view);
    window.show();
    const std::optional<QString> selected = store->selected();
    click(view->openButton());
    // Opening the window alone selects nothing.
    EXPECT_EQ(store->selected(), selected);
    // The first click has closed the panel, so it is shown again for the quit button.
    window.show();
    click(view->quitButton());
    EXPECT_EQ(events, (QStringList{"open main, panel closed", "quit, panel closed"}));
}

TEST_F(MenuBar, CtrlQQuitsWhileThePanelIsOpen)
{
    start({StatusFixture::company("acme")});
    MenuBarPanelWindow window;
    auto* view = new MenuBarView(*store, [] {}, [&] { events << "quit"; });
    window.setContent(view);
    window.show();
    window.activateWindow();
    // Shortcuts act in the active window, so the key is sent after activation is confirmed. If the
    // platform does not activate the window, the test stops here instead of failing on the missing
    // event.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(events, QStringList{"quit"});
}

TEST_F(MenuBar, ShowingThePanelReadsTheDeviceAccess)
{
    start({StatusFixture::company("acme", "running"), deviceCompany("beta", "stopped")});
    // Answers whatever command has no reply of its own, so the test need not spell out the exact
    // words of the access query.
    engine.otherwise(FakeEngine::Reply::json(QJsonObject{{"state", "connected"}}));
    auto p = panel();
    // Marks where the log of calls stood before the panel was shown; the loop at the end starts
    // there, so calls made while starting up are not held against acme.
    const int before = int(engine.calls().size());
    p->show();
    // Waits for a command that names beta and is not a status read. The running acme is no device
    // company, so no command after the show may mention it.
    ASSERT_TRUE(waitFor([&] {
        for (const FakeEngine::Call& call : engine.calls())
            if (call.words.contains("beta") && !call.words.contains("status"))
                return true;
        return false;
    }));
    for (std::size_t i = std::size_t(before); i < engine.calls().size(); ++i)
        EXPECT_FALSE(engine.calls()[i].words.contains("acme")) << engine.calls()[i].words.join(' ').toStdString();
}

TEST_F(MenuBar, TheTraysMenuOffersThePanelsActions)
{
    start({StatusFixture::company("acme", "running"), StatusFixture::company("beta", "stopped"),
           deviceCompany("cora", "stopped")});
    auto s = status();
    needsBrowser("cora");
    s->fillMenu();
    QStringList texts;
    for (QAction* action : s->menu().actions())
        texts << (action->isSeparator() ? QStringLiteral("—") : action->text());
    // The later checks and triggers use fixed positions: 0 to 2 are the companies, 3 the
    // separator, 4 opens the window and 5 quits. With another count those indices would hit the
    // wrong action or none.
    ASSERT_EQ(texts.size(), 6);
    EXPECT_EQ(texts.mid(0, 2), (QStringList{"Stop Acme", "Start Beta"}));
    EXPECT_TRUE(texts[2].startsWith("Cora · ")) << texts[2].toStdString();
    EXPECT_EQ(texts.mid(3), (QStringList{"—", "Open Quorvane", "Quit"}));
    EXPECT_EQ(s->menu().actions().last()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    engine.on({"stop", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "stopped")));
    s->menu().actions()[0]->trigger();
    EXPECT_TRUE(engine.waitForCalls({"stop", "acme"}));

    s->menu().actions()[2]->trigger();
    EXPECT_EQ(store->selected(), "cora");
    s->menu().actions()[5]->trigger();
    // Three actions were triggered but two events are expected: stopping acme must not open the
    // main window, while choosing cora must.
    EXPECT_EQ(events, (QStringList{"open main", "quit"}));
}

// Unlike the test before, this one does not call fillMenu, so the menu has to be rebuilt by the
// store's changes alone, as a desktop that shows the menu itself would need it.
TEST_F(MenuBar, TheTraysMenuFollowsTheStoreWithoutBeingOpened)
{
    start({StatusFixture::company("acme", "running")});
    auto s = status();
    EXPECT_EQ(s->menu().actions()[0]->text(), "Stop Acme");
    showStatus({StatusFixture::company("acme", "stopped"), StatusFixture::company("beta", "starting")});
    settle();
    ASSERT_GE(s->menu().actions().size(), 2);
    EXPECT_EQ(s->menu().actions()[0]->text(), "Start Acme");
    // A company in between states offers no command, so its line just names the state and is
    // disabled.
    EXPECT_EQ(s->menu().actions()[1]->text(), "Beta · Starting");
    EXPECT_FALSE(s->menu().actions()[1]->isEnabled());

    // A line acts on the company as the store knows it when it is chosen.
    engine.on({"start", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "starting")));
    s->menu().actions()[0]->trigger();
    EXPECT_TRUE(engine.waitForCalls({"start", "acme"}));
}

TEST_F(MenuBar, TheTrayIconKeepsTheWholeGlyphInsideItsPadding)
{
    start({StatusFixture::company("acme", "running"), StatusFixture::company("beta", "problem")});
    auto s = status();
    ASSERT_TRUE(s->shownGlyph().running && s->shownGlyph().needsYou);
    for (int side : {16, 22, 32}) {
        const QImage image = s->tray().icon().pixmap(QSize(side, side)).toImage();
        // Makes sure the image has exactly the requested pixels, since the loops below index it by
        // side and would read the wrong places in a scaled one.
        ASSERT_EQ(image.width(), side);
        // The arc and the ring's edge stay clear of the border, none of them cut off.
        int onBorder = 0;
        // Walks the four edges at once and counts pixels that are not fully transparent. The
        // corners are counted twice, which does not matter when the expected sum is zero.
        for (int i = 0; i < side; ++i)
            onBorder += (qAlpha(image.pixel(i, 0)) > 0) + (qAlpha(image.pixel(i, side - 1)) > 0) +
                        (qAlpha(image.pixel(0, i)) > 0) + (qAlpha(image.pixel(side - 1, i)) > 0);
        EXPECT_EQ(onBorder, 0) << side;
        // The dot still fills the middle.
        EXPECT_GT(qAlpha(image.pixel(side / 2, side / 2)), 200) << side;
    }
}

TEST(DesktopColorScheme, ReadsThePortalsValueThroughItsVariants)
{
    using S = DesktopColorScheme::Scheme;
    // The portal sends an unsigned number: 1 prefers dark and 2 prefers light. The value 0, a
    // number out of range, a string and an empty variant all have to come out as unknown rather
    // than as a guess.
    const QVariant one = QVariant::fromValue(1u);
    EXPECT_EQ(DesktopColorScheme::fromPortal(one), S::dark);
    EXPECT_EQ(DesktopColorScheme::fromPortal(QVariant::fromValue(2u)), S::light);
    EXPECT_EQ(DesktopColorScheme::fromPortal(QVariant::fromValue(0u)), S::unknown);
    EXPECT_EQ(DesktopColorScheme::fromPortal(QVariant::fromValue(7u)), S::unknown);
    EXPECT_EQ(DesktopColorScheme::fromPortal(QVariant(QStringLiteral("dark"))), S::unknown);
    EXPECT_EQ(DesktopColorScheme::fromPortal(QVariant()), S::unknown);
    // Read answers a variant inside a variant.
    const QVariant wrapped = QVariant::fromValue(QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(2u)))));
    EXPECT_EQ(DesktopColorScheme::fromPortal(wrapped), S::light);
}

// The tray glyph in the panel's foreground where the desktop says whether the panel is dark or
// light (the ring, the dot and the "needs you" arc all in it, no outline); the outlined glyph only
// where nothing is known.
TEST_F(MenuBar, TheTrayGlyphTakesThePanelsForeground)
{
    start({StatusFixture::company("acme", "running"), deviceCompany("beta", "stopped")});
    auto s = status();
    needsBrowser("beta");
    ASSERT_TRUE(s->shownGlyph().needsYou);
    struct Counts {
        int light = 0;
        int dark = 0;
        int arc = 0;
    };
    // Fetches the icon afresh on each call, so it sees the scheme set just before. Pixels with
    // alpha below 200 are skipped, which keeps soft edges out of the counts; the rest split at
    // lightness 170, so white counts as light and black as dark.
    const auto count = [&] {
        const QImage image = s->tray().icon().pixmap(QSize(64, 64)).toImage().convertToFormat(QImage::Format_ARGB32);
        Counts c;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                if (p.alpha() < 200)
                    continue;
                const bool isLight = p.lightness() > 170;
                (isLight ? c.light : c.dark) += 1;
                // The arc stands outside the ring at the upper right.
                if (x > 44 && y < 20)
                    ++c.arc;
            }
        return c;
    };
    // Sets the scheme by hand, so the outcome does not depend on the desktop the tests run on.
    s->colorScheme().setScheme(DesktopColorScheme::Scheme::light);
    Counts c = count();
    EXPECT_GT(c.dark, 50) << "light panel: no dark strokes";
    EXPECT_EQ(c.light, 0) << "light panel: light strokes that would not show";
    EXPECT_GT(c.arc, 3) << "the needs-you arc is lost";

    s->colorScheme().setScheme(DesktopColorScheme::Scheme::dark);
    c = count();
    EXPECT_GT(c.light, 50);
    EXPECT_EQ(c.dark, 0) << "dark panel: an outline around the glyph";
    EXPECT_GT(c.arc, 3);

    s->colorScheme().setScheme(DesktopColorScheme::Scheme::unknown);
    c = count();
    EXPECT_GT(c.light, 50);
    EXPECT_GT(c.dark, 20) << "not known: the outlined glyph";
    // Writes sample pictures for the eye when the variable names a folder; the checks above do not
    // depend on them. Each shows the icon at 48 and at 22 pixels on a background like the panel's.
    if (!qEnvironmentVariableIsEmpty("QUORVANE_SHOTS")) {
        for (const auto scheme : {DesktopColorScheme::Scheme::light, DesktopColorScheme::Scheme::dark}) {
            s->colorScheme().setScheme(scheme);
            const bool dark = scheme == DesktopColorScheme::Scheme::dark;
            QImage panelShot(160, 64, QImage::Format_ARGB32);
            panelShot.fill(dark ? QColor(0x24, 0x24, 0x28) : QColor(0xEE, 0xEE, 0xF0));
            QPainter p(&panelShot);
            p.drawPixmap(QPointF(8, 8), s->tray().icon().pixmap(QSize(48, 48)));
            p.drawPixmap(QPointF(72, 20), s->tray().icon().pixmap(QSize(22, 22)));
            // The painter has to let go of the image before it is saved.
            p.end();
            panelShot.save(qEnvironmentVariable("QUORVANE_SHOTS") + "/tray-" + (dark ? "dark" : "light") + ".png");
        }
    }
}

// Hundreds of companies: the panel builds the rows in sight, keeps them by id as the status
// changes, builds the ones scrolled to, and gives back those scrolled away or gone.
TEST_F(MenuBar, ManyCompaniesBuildOnlyTheRowsInSight)
{
    std::vector<QJsonObject> many;
    // The number is padded to three digits, so 7 becomes co007 and the ids run from co000 to
    // co299.
    for (int i = 0; i < 300; ++i)
        many.push_back(StatusFixture::company(QStringLiteral("co%1").arg(i, 3, 10, QLatin1Char('0')), "stopped"));
    start(many);
    auto p = panel();
    const std::vector<MenuCompanyRow*> first = p->rows();
    ASSERT_FALSE(first.empty());
    // A loose bound: far below 300, yet with room for different screen heights and a few rows
    // beyond the visible ones.
    EXPECT_LT(first.size(), 60u);
    EXPECT_EQ(first.front()->companyId(), "co000");
    EXPECT_EQ(p->row("co299"), nullptr);
    // The list scrolls inside the screen instead of running off it.
    EXPECT_LT(p->rowArea()->height(), 300 * MenuBarView::rowHeight);

    MenuCompanyRow* top = p->row("co000");
    many[0] = StatusFixture::company("co000", "running");
    showStatus(many);
    ASSERT_TRUE(waitFor([&] { return p->row("co000") && p->row("co000")->stopButton() != nullptr; }));
    // Compares addresses: the row must be the same object after the status change, updated and not
    // rebuilt.
    EXPECT_EQ(p->row("co000"), top);

    p->show();
    settle();
    QScrollBar* bar = p->rowArea()->verticalScrollBar();
    // Without a range to scroll, setting the bar to its maximum would move nothing, and the checks
    // below would fail for a misleading reason.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    settle();
    ASSERT_NE(p->row("co299"), nullptr);
    EXPECT_EQ(p->row("co299")->shownName(), "Co299");
    EXPECT_NE(p->row("co299")->startButton(), nullptr);
    EXPECT_EQ(p->row("co000"), nullptr);
    EXPECT_LT(p->rows().size(), 60u);

    showStatus({StatusFixture::company("acme", "stopped")});
    ASSERT_TRUE(waitFor([&] { return p->rows().size() == 1u; }));
    EXPECT_EQ(p->rows().front()->shownName(), "Acme");
    // Counts the row widgets in the panel's tree, not the ones it reports, so rows that were
    // merely hidden or dropped from its list would show up here.
    EXPECT_EQ(p->findChildren<MenuCompanyRow*>().size(), 1u);
}
