/*
 * Drives the title bar, the company list and the whole launcher window with clicks, then reads
 * back the texts, the open panel and the store. Tests call start with their companies before they
 * build a widget on the store. The bar changes the shared view state, which holds at most one open
 * panel, while the list reports through two callbacks whose order matters. The last group sends
 * presses through a real window, so that whatever lies on top at that point receives them.
 */
#include "WindowWidgetsKit.h"

#include "CompanyList.h"
#include "GridToggle.h"
#include "LauncherViewState.h"
#include "LauncherWindow.h"
#include "MoreList.h"
#include "PanelRow.h"
#include "TitleBar.h"

#include <QImage>

using namespace WindowPieces;

class TitleBarTest : public PiecesTest {
protected:
    // Belongs to the fixture, so it outlives the bar, which each test holds as a local.
    LauncherViewState view;

    std::unique_ptr<TitleBar> bar()
    {
        auto b = std::make_unique<TitleBar>(*store, view);
        // The bar has no parent layout here, so it gets its size by hand; the tests on geometry,
        // rendering and the mask depend on it.
        b->resize(440, 52);
        return b;
    }
};

// With no companies the accessors return null instead of hidden buttons, so callers must check
// them. The height stays 52, so the row keeps its place while empty.
TEST_F(TitleBarTest, WithoutACompanyTheRowIsEmpty)
{
    start({});
    auto b = bar();
    EXPECT_EQ(b->sizeHint().height(), 52);
    EXPECT_EQ(b->title(), QString());
    EXPECT_EQ(b->titleButton(), nullptr);
    EXPECT_EQ(b->gridToggle(), nullptr);
    EXPECT_EQ(b->moreButton(), nullptr);
}

// The grid toggle exists only when there is something to switch between: one company gives null,
// two give a button.
TEST_F(TitleBarTest, OneCompanyHasItsNameAndNoGridToggle)
{
    start({StatusFixture::company("acme", "running")});
    auto b = bar();
    EXPECT_EQ(b->title(), "Acme");
    ASSERT_NE(b->titleButton(), nullptr);
    EXPECT_EQ(b->titleButton()->accessibleName(), "Acme, show the companies");
    EXPECT_EQ(b->gridToggle(), nullptr);
    ASSERT_NE(b->moreButton(), nullptr);
    EXPECT_EQ(b->moreButton()->toolTip(), "More");
    EXPECT_EQ(b->moreButton()->accessibleName(), "More");
}

TEST_F(TitleBarTest, OverTheGridTheTitleSaysAllCompaniesAndTheToggleOneCompany)
{
    start({StatusFixture::company("acme"), StatusFixture::company("beta")});
    auto b = bar();
    ASSERT_NE(b->gridToggle(), nullptr);
    // The toggle names where a click leads, while the title names what is shown now. That is why
    // "All companies" moves from the toggle to the title after the click.
    EXPECT_EQ(b->gridToggle()->title(), "All companies");
    EXPECT_EQ(b->gridToggle()->symbol(), "square.grid.2x2");
    EXPECT_EQ(b->gridToggle()->toolTip(), "All companies");

    click(b->gridToggle());
    settle();
    EXPECT_TRUE(store->showingAll());
    EXPECT_EQ(b->title(), "All companies");
    EXPECT_EQ(b->gridToggle()->title(), "One company");
    EXPECT_EQ(b->gridToggle()->symbol(), "circle");
    EXPECT_EQ(b->gridToggle()->accessibleName(), "One company");
}

// Each button opens its own panel, replaces the other's, or closes its own if already open. The
// sequence title, more, title, title gives companies, more, companies, none. The chevron points up
// only while the companies panel is open, so opening More turns it down again.
TEST_F(TitleBarTest, PanelsToggleAndSwitch)
{
    start({StatusFixture::company("acme")});
    auto b = bar();
    EXPECT_EQ(b->chevron(), "chevron.down");

    click(b->titleButton());
    EXPECT_EQ(view.overlay(), WindowOverlay::companies);
    EXPECT_EQ(b->chevron(), "chevron.up");

    click(b->moreButton());
    EXPECT_EQ(view.overlay(), WindowOverlay::more);
    EXPECT_EQ(b->chevron(), "chevron.down");

    click(b->titleButton());
    EXPECT_EQ(view.overlay(), WindowOverlay::companies);
    click(b->titleButton());
    EXPECT_EQ(view.overlay(), std::nullopt);

    click(b->moreButton());
    click(b->moreButton());
    EXPECT_EQ(view.overlay(), std::nullopt);
}

TEST_F(TitleBarTest, TheGridToggleClosesAnOpenPanelAndSwitchesInOneStep)
{
    start({StatusFixture::company("acme"), StatusFixture::company("beta")});
    auto b = bar();
    // The flag is compared with its value before each click because it flips every round: starting
    // from off, the three rounds leave it on, off, on. Both results are read straight after the
    // click, so a toggle that only closed the panel and needed a second click would fail.
    for (WindowOverlay open : {WindowOverlay::companies, WindowOverlay::more, WindowOverlay::live}) {
        view.setOverlay(open);
        const bool before = store->showingAll();
        click(b->gridToggle());
        EXPECT_EQ(view.overlay(), std::nullopt);
        EXPECT_EQ(store->showingAll(), !before);
    }
}

TEST_F(TitleBarTest, ALongNameIsCutAndTheChevronStays)
{
    QJsonObject acme = StatusFixture::company("acme");
    acme["name"] = "A company whose name is far longer than the title bar could ever show in one line";
    start({acme});
    auto b = bar();
    ASSERT_NE(b->titleButton(), nullptr);
    EXPECT_LE(b->titleButton()->width(), 260);
    EXPECT_EQ(b->titleButton()->height(), 28);
    // The chevron sits inside the title's own rectangle, drawn at its right.
    QImage image(b->size(), QImage::Format_ARGB32_Premultiplied);
    // A black ground makes any brighter pixel in the image something the bar painted.
    image.fill(Qt::black);
    b->render(&image);
    const QRect title = b->titleButton()->geometry();
    int lit = 0;
    // Looks at a band of 13 columns near the title's right end. If the title spans columns 90 to
    // 349, these are 325 to 337. More than four pixels brighter than gray 60 must be there, so the
    // long name may not push the chevron out.
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.right() - 24; x <= title.right() - 12; ++x)
            lit += qGray(image.pixel(x, y)) > 60;
    EXPECT_GT(lit, 4);
}

TEST_F(TitleBarTest, OnlyTheButtonsTakeThePointer)
{
    start({StatusFixture::company("acme")});
    auto b = bar();
    // Qt gives a widget no mouse events outside its mask, so presses there reach whatever lies
    // beneath. The point (30, 26) is at mid height in the empty part left of the buttons.
    const QRegion taken = b->mask();
    EXPECT_TRUE(taken.contains(b->titleButton()->geometry().center()));
    EXPECT_TRUE(taken.contains(b->moreButton()->geometry().center()));
    EXPECT_FALSE(taken.contains(QPoint(30, 26)));
}

class CompanyListTest : public PiecesTest {
protected:
    // What happened, in order: "close" with the company shown and the grid flag at that moment, and
    // "open setup".
    QStringList events;

    std::unique_ptr<CompanyList> list()
    {
        // The second callback records the store at the very moment of closing, so an event such as
        // "close shown=beta all=no" proves that the choice was stored first. Checking the store
        // only after the click could not show that order.
        return std::make_unique<CompanyList>(
            *store, [this](const QString& id) { events << "open " + id; },
            [this] {
                events << QStringLiteral("close shown=%1 all=%2")
                              .arg(store->current() ? store->current()->id : "-", store->showingAll() ? "yes" : "no");
            });
    }
};

TEST_F(CompanyListTest, OneCompanyHasItsRowTheDividerAndAddACompanyButNoAllCompanies)
{
    start({StatusFixture::company("acme", "running")});
    auto l = list();
    EXPECT_EQ(l->rowNames(), QStringList{"Acme"});
    EXPECT_TRUE(l->checkmarkShown("acme"));
    ASSERT_NE(l->addRow(), nullptr);
    EXPECT_EQ(l->addRow()->text(), "Add a company...");
    // As with the bar's toggle, the row for all companies is left out when there is only one.
    EXPECT_EQ(l->allRow(), nullptr);
    EXPECT_EQ(l->companyRow("acme")->rowHeight(), 44);
    EXPECT_EQ(l->shapeRect().width(), 352);
}

TEST_F(CompanyListTest, RowsFollowTheEngineOrderAndTheCheckmarkTheSelection)
{
    start({StatusFixture::company("acme"), StatusFixture::company("beta"), StatusFixture::company("cora")});
    auto l = list();
    EXPECT_EQ(l->rowNames(), (QStringList{"Acme", "Beta", "Cora"}));
    ASSERT_NE(l->allRow(), nullptr);
    EXPECT_EQ(l->allRow()->accessibleName(), "All companies");
    // The first company is the current one until another is chosen.
    EXPECT_TRUE(l->checkmarkShown("acme"));

    store->selected = QStringLiteral("cora");
    settle();
    EXPECT_FALSE(l->checkmarkShown("acme"));
    EXPECT_TRUE(l->checkmarkShown("cora"));

    // The selection is still cora, yet no row keeps its checkmark: over the grid no single company
    // is the one shown.
    store->showingAll = true;
    settle();
    for (const QString& id : QStringList{"acme", "beta", "cora"})
        EXPECT_FALSE(l->checkmarkShown(id)) << id.toStdString();

    // The new status drops beta and reverses the others. The list must follow it as given, neither
    // sorting by name nor keeping a row for a company that is gone.
    showStatus({StatusFixture::company("cora"), StatusFixture::company("acme")});
    EXPECT_EQ(l->rowNames(), (QStringList{"Cora", "Acme"}));
}

TEST_F(CompanyListTest, ChoosingACompanyLeavesTheGridShowsItAndThenCloses)
{
    start({StatusFixture::company("acme"), StatusFixture::company("beta")});
    store->showingAll = true;
    auto l = list();
    click(l->companyRow("beta"));
    settle();
    // The grid was on and acme was current at the start, so both values in this event must have
    // changed before the list closed. A single entry also means that it closed only once.
    EXPECT_EQ(events, QStringList{"close shown=beta all=no"});
    EXPECT_EQ(store->current()->id, "beta");
}

TEST_F(CompanyListTest, AddACompanyClosesBeforeTheSetupOpens)
{
    start({StatusFixture::company("acme")});
    auto l = list();
    click(l->addRow());
    settle();
    // The order is the point here: the panel is closed before the setup is asked for, and adding a
    // company leaves the current one as it was.
    EXPECT_EQ(events, (QStringList{"close shown=acme all=no", "open setup"}));
}

TEST_F(CompanyListTest, AllCompaniesTurnsTheGridOnAndCloses)
{
    start({StatusFixture::company("acme"), StatusFixture::company("beta")});
    auto l = list();
    click(l->allRow());
    settle();
    // Turning the grid on keeps acme as the current company, so there is one to return to.
    EXPECT_EQ(events, QStringList{"close shown=acme all=yes"});
}

TEST_F(CompanyListTest, ARowShowsTheCompanysStateWord)
{
    start({StatusFixture::company("acme", "running"), StatusFixture::company("beta", "stopped")});
    auto l = list();
    // The expected text comes from the store's own presence, which ties the row to that source
    // without repeating its wording here.
    EXPECT_EQ(l->companyRow("acme")->accessibleDescription(), store->presence(store->companies()[0]).shortWord());
    EXPECT_EQ(l->companyRow("beta")->accessibleDescription(), "Stopped");
}

// In the main window, where the open panel lies over everything else.
class TitleBarInWindow : public PiecesTest {
protected:
    // A press where a user would press: through the window, at a point of a widget.
    static void pressAt(LauncherWindow& window, QWidget* widget)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_NE(widget, nullptr);
        const QPoint at = widget->mapTo(&window, widget->rect().center());
        // Sent to the native window and not to the widget, so Qt itself finds the target. If an
        // open panel covered the title bar's buttons, the panel would take the press and the test
        // would fail.
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
    }
};

TEST_F(TitleBarInWindow, TheTitleAndMoreSwitchBetweenOpenPanelsAndCloseThem)
{
    start({StatusFixture::company("acme"), StatusFixture::company("beta")});
    store->pointWarm = true;
    LauncherWindow window(*store, [](const QString&) {});
    window.show();
    // The presses need a window that is really on screen: the native handle they use comes with
    // showing it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    TitleBar* bar = window.titleBar();

    pressAt(window, bar->moreButton());
    EXPECT_EQ(window.view().overlay(), WindowOverlay::more);
    pressAt(window, bar->titleButton());
    EXPECT_EQ(window.view().overlay(), WindowOverlay::companies);
    pressAt(window, bar->moreButton());
    EXPECT_EQ(window.view().overlay(), WindowOverlay::more);
    pressAt(window, bar->moreButton());
    EXPECT_EQ(window.view().overlay(), std::nullopt);

    // A row of the list closes it and shows its company, and the window lives on.
    pressAt(window, bar->titleButton());
    // The list is a child of the window only while its panel is open, so it has to be looked up
    // after the press that opens it.
    auto* list = window.findChild<CompanyList*>();
    ASSERT_NE(list, nullptr);
    pressAt(window, list->companyRow("beta"));
    EXPECT_EQ(window.view().overlay(), std::nullopt);
    EXPECT_EQ(store->current()->id, "beta");
    // Closing destroys the list and doesn't just hide it, so the pointer found above must not be
    // used from here on.
    EXPECT_EQ(window.findChild<CompanyList*>(), nullptr);

    pressAt(window, bar->gridToggle());
    EXPECT_TRUE(store->showingAll());
    EXPECT_EQ(bar->title(), "All companies");

    // A row of the More menu closes it and acts; the menu is gone, the window stays.
    pressAt(window, bar->moreButton());
    auto* more = window.findChild<MoreList*>();
    ASSERT_NE(more, nullptr);
    pressAt(window, more->row("Light appearance"));
    EXPECT_EQ(window.view().overlay(), std::nullopt);
    // This row changes the appearance for the whole process, not for this window alone.
    EXPECT_FALSE(Ink::isDark());
    pressAt(window, bar->moreButton());
    // Looked up again because the first menu went away when its row was pressed; the old pointer
    // would dangle.
    more = window.findChild<MoreList*>();
    ASSERT_NE(more, nullptr);
    pressAt(window, more->row("Get Live's state..."));
    EXPECT_EQ(window.findChild<MoreList*>(), nullptr);
    // The row closes the menu and opens a sheet in one press: the panel and the sheet are separate
    // parts of the view state.
    EXPECT_EQ(window.view().sheet(), PageSheet::getLive());
}
