// The workbench window: its sidebar under each rule, the page it shows for Store::workbench, the
// hint, and the empty detail of a company or server that is gone.
#include "WorkbenchTestKit.h"

#include "FrameHome.h"
#include "LogCard.h"
#include "Workbench.h"
#include "WorkbenchSidebar.h"

#include <QTreeWidget>

using namespace WorkbenchKit;

namespace {

// The sidebar as a user reads it: each section's header, then its rows' labels.
QStringList shownRows(const Workbench& bench)
{
    // Brackets keep a header from being mistaken for a row: a company Acme with one row reads
    // "[Acme]", "Log". Two levels are walked, sections and their children.
    QStringList rows;
    QTreeWidget* tree = bench.sidebar();
    for (int s = 0; s < tree->topLevelItemCount(); ++s) {
        QTreeWidgetItem* section = tree->topLevelItem(s);
        rows << QStringLiteral("[") + section->text(0) + QStringLiteral("]");
        for (int r = 0; r < section->childCount(); ++r)
            rows << section->child(r)->text(0);
    }
    return rows;
}

QStringList selectedRows(const Workbench& bench)
{
    // Returns a list, so a test can tell no selection from one row, and would also notice a second
    // selected row.
    QStringList rows;
    for (QTreeWidgetItem* item : bench.sidebar()->selectedItems())
        rows << item->text(0);
    return rows;
}

// Gives these tests a suite name of their own and adds nothing to the fixture.
class WorkbenchTest : public WorkbenchKit::Test {};

// With no status there is neither a section nor a page, and the hint fills the detail. The
// expected title is a null QString, which Qt treats as equal to an empty one.
TEST_F(WorkbenchTest, WithoutStatusTheSidebarIsEmptyAndTheHintShows)
{
    startWithoutStatus();
    Workbench bench(*store);
    bench.resize(1080, 720);
    bench.show();
    EXPECT_TRUE(shownRows(bench).isEmpty());
    EXPECT_TRUE(bench.showsHint());
    EXPECT_EQ(bench.page(), nullptr);
    EXPECT_EQ(bench.navigationTitle(), QString());
    EXPECT_EQ(Workbench::hintText, QStringLiteral("Choose a page on the left."));
}

TEST_F(WorkbenchTest, SidebarRowsFollowTheirRules)
{
    // The cases pin these rules: the company section belongs to the current company, "Try a
    // change" needs developer mode, the sources row needs both developer mode and a frame, and the
    // password row comes with the servers.
    const QJsonObject acme = StatusFixture::company("acme", "running");
    const QJsonObject beta = StatusFixture::company("beta");
    const QJsonObject lab = server("lab", "Lab server");
    const QJsonObject edge = server("edge", "Edge");
    struct Case {
        const char* name;
        StatusShape shape;
        QStringList rows;
    };
    const std::vector<Case> cases{
        {"no company, no servers, developer mode off", {}, {}},
        {"one company", {{acme}}, {"[Acme]", "Log"}},
        {"the first company is the current one", {{acme, beta}}, {"[Acme]", "Log"}},
        {"servers without a company", {{}, {lab, edge}}, {"[Servers]", "Lab server", "Edge", "Owner password reset"}},
        {"developer mode with sources",
         {{acme}, {lab}, true, QStringLiteral("/src/quorvane"), QStringLiteral("2.0.0-dev")},
         {"[Acme]", "Try a change", "Log", "[Developers]", "Quorvane sources", "[Servers]", "Lab server",
          "Owner password reset"}},
        {"developer mode without a sources folder", {{acme}, {}, true}, {"[Acme]", "Try a change", "Log"}},
        {"sources while developer mode is off", {{acme}, {}, false, QStringLiteral("/src/quorvane")}, {"[Acme]", "Log"}},
    };
    // The store needs some status before the window opens, so the first case is used here and then
    // sent again by the loop.
    start(status(cases.front().shape));
    Workbench bench(*store);
    bench.show();
    for (const Case& c : cases) {
        // One window lives through all the cases, so each also checks the change from the rows
        // before it, including sections that have to disappear.
        showStatus(status(c.shape));
        EXPECT_EQ(shownRows(bench), c.rows) << c.name;
        // No page is ever chosen in this test, so a status read alone must not open one.
        EXPECT_TRUE(bench.showsHint()) << c.name;
    }
}

TEST_F(WorkbenchTest, ChoosingARowShowsItsPageUnderItsTitle)
{
    // A company, a server, developer mode and a frame together bring up all five rows clicked
    // below.
    start(status({{StatusFixture::company("acme", "running")}, {server("lab", "Lab server")}, true, QStringLiteral("/src/q")}));
    // The log page asks for 300 lines, and the script has to match those words exactly to answer
    // it.
    engine.on({"log", "acme", "--lines", "300"}, FakeEngine::Reply::json(QJsonObject{{"lines", QJsonArray{"one"}}}));
    Workbench bench(*store);
    bench.resize(1080, 720);
    bench.show();

    // The row label and the page title are kept apart because they can differ: "Log" opens "Log of
    // Acme", and "Quorvane sources" opens "Quorvane".
    struct Case {
        QString row;
        WorkbenchPage page;
        QString title;
    };
    const std::vector<Case> cases{
        {"Log", WorkbenchPage::log("acme"), "Log of Acme"},
        {"Try a change", WorkbenchPage::tryChange("acme"), "Try a change"},
        {"Quorvane sources", WorkbenchPage::sources(), "Quorvane"},
        {"Lab server", WorkbenchPage::server("lab"), "Lab server"},
        {"Owner password reset", WorkbenchPage::ownerPassword(), "Owner password reset"},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* item = nullptr;
        // The rows are children of the section items, so the search has to be recursive. If
        // several items matched, the last would be taken.
        for (QTreeWidgetItem* one : bench.sidebar()->findItems(c.row, Qt::MatchExactly | Qt::MatchRecursive))
            item = one;
        ASSERT_NE(item, nullptr) << c.row.toStdString();
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the tree widget itself.
        const QRect box = bench.sidebar()->visualItemRect(item);
        QTest::mouseClick(bench.sidebar()->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        settle();
        // Stops the test here if no page was chosen, because the next line dereferences the
        // optional.
        ASSERT_TRUE(store->workbench().has_value()) << c.row.toStdString();
        EXPECT_EQ(*store->workbench(), c.page) << c.row.toStdString();
        EXPECT_FALSE(bench.showsHint());
        ASSERT_NE(bench.page(), nullptr) << c.row.toStdString();
        EXPECT_EQ(bench.navigationTitle(), c.title);
        // The clicked row must be the only one selected, so the previous case's row has to have
        // lost its selection.
        EXPECT_EQ(selectedRows(bench), QStringList{c.row});
    }
    // The sources page and the log view are this window's own.
    store->workbench = WorkbenchPage::sources();
    settle();
    // The cast gives null for a page of another type as well as for no page, so one check covers
    // both.
    EXPECT_NE(qobject_cast<FrameHome*>(bench.page()), nullptr);
    store->workbench = WorkbenchPage::log("acme");
    settle();
    // findChild searches all descendants, so the card may sit at any depth inside the page.
    EXPECT_NE(bench.page()->findChild<LogCard*>(), nullptr);
}

TEST_F(WorkbenchTest, TheKeyboardMovesFromRowToRowOverTheHeaders)
{
    // The sidebar reads [Acme], Log, [Servers], Lab server, Owner password reset. One press of
    // Down from Log must therefore pass over the [Servers] header.
    start(status({{StatusFixture::company("acme", "running")}, {server("lab", "Lab server")}}));
    // Serves the log reads with an empty log, without spelling out their arguments.
    engine.otherwise(FakeEngine::Reply::json(QJsonObject{{"lines", QJsonArray{}}}));
    Workbench bench(*store);
    bench.resize(1080, 720);
    bench.show();
    // The window has to be on screen before the sidebar is given focus and keys.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bench));
    // The starting row is set through the store, so this also relies on the sidebar selecting the
    // row of a page it did not choose itself.
    store->workbench = WorkbenchPage::log("acme");
    settle();
    bench.sidebar()->setFocus();
    QTest::keyClick(bench.sidebar(), Qt::Key_Down);
    settle();
    EXPECT_EQ(*store->workbench(), WorkbenchPage::server("lab"));
    EXPECT_EQ(bench.navigationTitle(), QStringLiteral("Lab server"));
    QTest::keyClick(bench.sidebar(), Qt::Key_Down);
    settle();
    EXPECT_EQ(*store->workbench(), WorkbenchPage::ownerPassword());
    // Two presses without settling between them: the first goes from the password row to Lab
    // server, the second over the header to Log.
    QTest::keyClick(bench.sidebar(), Qt::Key_Up);
    QTest::keyClick(bench.sidebar(), Qt::Key_Up);
    settle();
    EXPECT_EQ(*store->workbench(), WorkbenchPage::log("acme"));
}

TEST_F(WorkbenchTest, TheDetailFollowsThePageKeptInTheStore)
{
    const QJsonObject acme = StatusFixture::company("acme", "running");
    const QJsonObject beta = StatusFixture::company("beta");
    // Acme comes first and is the current company, and developer mode stays off by default. Beta's
    // log and "Try a change" therefore have no row.
    start(status({{acme, beta}, {server("lab", "Lab server")}}));
    engine.otherwise(FakeEngine::Reply::json(QJsonObject{{"lines", QJsonArray{}}}));
    Workbench bench(*store);
    bench.resize(1080, 720);
    bench.show();

    // A page the sidebar has no row for is shown all the same: the log of another company, and
    // trying a change that is not allowed now.
    store->workbench = WorkbenchPage::log("beta");
    settle();
    EXPECT_EQ(bench.navigationTitle(), QStringLiteral("Log of Beta"));
    EXPECT_TRUE(selectedRows(bench).isEmpty());
    store->workbench = WorkbenchPage::tryChange("acme");
    settle();
    EXPECT_EQ(bench.navigationTitle(), QStringLiteral("Try a change"));
    EXPECT_NE(bench.page(), nullptr);
    // Showing the page must not add a "Try a change" row to the sidebar.
    EXPECT_EQ(shownRows(bench), (QStringList{"[Acme]", "Log", "[Servers]", "Lab server", "Owner password reset"}));

    // Another company chosen in the main window: the sidebar follows it, the log stays.
    store->workbench = WorkbenchPage::log("acme");
    settle();
    // Kept to compare identity: the same pointer later shows that the log page was not rebuilt.
    const QWidget* acmeLog = bench.page();
    store->selected = QStringLiteral("beta");
    settle();
    EXPECT_EQ(shownRows(bench).front(), QStringLiteral("[Beta]"));
    EXPECT_EQ(bench.page(), acmeLog);
    EXPECT_EQ(bench.navigationTitle(), QStringLiteral("Log of Acme"));
    // The Log row now stands for Beta's log, so it must not be selected while Acme's log is open.
    EXPECT_TRUE(selectedRows(bench).isEmpty());

    // No page: the hint again.
    store->workbench = std::optional<WorkbenchPage>();
    settle();
    EXPECT_TRUE(bench.showsHint());
    EXPECT_EQ(bench.page(), nullptr);
}

TEST_F(WorkbenchTest, APageWhoseCompanyOrServerIsGoneLeavesTheDetailEmpty)
{
    // The detail has three states: a page, the hint when nothing is chosen, and an empty area when
    // the chosen company or server is not in the status. This test covers the third and the ways
    // in and out of it.
    const QJsonObject acme = StatusFixture::company("acme", "running");
    const QJsonObject beta = StatusFixture::company("beta");
    start(status({{acme, beta}, {server("lab", "Lab server"), server("edge", "Edge")}}));
    engine.otherwise(FakeEngine::Reply::json(QJsonObject{{"lines", QJsonArray{}}}));
    Workbench bench(*store);
    bench.resize(1080, 720);
    bench.show();

    store->workbench = WorkbenchPage::server("lab");
    settle();
    // Held only for comparison. Once the server is dropped below, this pointer must not be
    // dereferenced.
    const QWidget* lab = bench.page();
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(bench.navigationTitle(), QStringLiteral("Lab server"));
    // A status read that keeps the server keeps its page.
    showStatus(status({{acme, beta}, {server("lab", "Lab server"), server("edge", "Edge")}}));
    EXPECT_EQ(bench.page(), lab);

    // Only lab is dropped. The page and title go, but the choice stays in the store, and that is
    // why the hint does not return.
    showStatus(status({{acme, beta}, {server("edge", "Edge")}}));
    EXPECT_EQ(bench.page(), nullptr);
    EXPECT_FALSE(bench.showsHint());
    EXPECT_EQ(bench.navigationTitle(), QString());
    EXPECT_EQ(*store->workbench(), WorkbenchPage::server("lab"));

    // Here the company was never in the status, so the empty detail must also come from a fresh
    // choice, not just from a page that was open.
    for (const WorkbenchPage& page : {WorkbenchPage::log("gone"), WorkbenchPage::tryChange("gone")}) {
        store->workbench = page;
        settle();
        EXPECT_EQ(bench.page(), nullptr);
        EXPECT_FALSE(bench.showsHint());
    }

    store->workbench = WorkbenchPage::log("beta");
    settle();
    ASSERT_NE(bench.page(), nullptr);
    // Drops beta while its log is open, the company counterpart of the server case above.
    showStatus(status({{acme}, {}}));
    EXPECT_EQ(bench.page(), nullptr);
    EXPECT_FALSE(bench.showsHint());
    EXPECT_EQ(*store->workbench(), WorkbenchPage::log("beta"));
    // When it comes back, its page is made afresh.
    showStatus(status({{acme, beta}, {}}));
    // The choice was still in the store, so the page returns from the status read alone, with no
    // new assignment or click.
    ASSERT_NE(bench.page(), nullptr);
    EXPECT_EQ(bench.navigationTitle(), QStringLiteral("Log of Beta"));
}

} // namespace
