/*
 * Tests the try page against a scripted engine, from picking folders and data to the company's
 * Test room and the shared one. A test scripts the folder answer with liveFolders, then calls
 * show, which builds the page on the fixture's store and waits for folders and trial. It then
 * clicks widgets by object name or writes into the store directly, and checks labels, page state
 * or the opener. The page follows the store through the event loop, so events have to run between
 * a change and its check.
 */
#include "TryPageKit.h"

#include "Capsule6.h"
#include "FakeOpener.h"
#include "Ink.h"
#include "TryDrawer.h"
#include "TryControls.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using StoreTestKit::StoreTest;
using StoreTestKit::waitFor;

namespace {

const QString acme = QStringLiteral("acme");

// The name is the last part of the path, so /w/a is called a. Without a branch, both the branch
// and note keys are left out, which gives a plain folder.
QJsonObject folderJson(const QString& dir, const QString& changedAt, const QString& branch = QString())
{
    QJsonObject f{{"dir", dir}, {"name", QFileInfo(dir).fileName()}, {"main", false}, {"changes", 0}, {"ready", true},
        {"changedAt", changedAt}};
    if (!branch.isEmpty()) {
        f["branch"] = branch;
        f["note"] = QJsonObject{{"title", "Checkout fix"}, {"by", "Ana"}, {"state", "ready"}, {"look", "the basket page"}};
    }
    return f;
}

class TryDrawerTest : public StoreTest {
protected:
    void SetUp() override
    {
        QJsonObject company = StatusFixture::company("acme", "running");
        company["name"] = "Acme";
        // Both replies are registered before start(), so they are ready for the first calls the
        // store makes.
        engine.on({"status"}, StoreTestKit::statusReply({company}));
        engine.on({"try-change", "acme", "--status"}, FakeEngine::Reply::json(QJsonObject{{"allowed", true}}));
        start();
        store->missing = std::set<QString>{};
        // Puts in an opener that records addresses, so a click in a test does not open a browser.
        // The one it replaces is kept for TearDown.
        previousOpener = DesktopOpener::setCurrent(&opener);
    }

    void TearDown() override
    {
        // The page holds a reference to the store, so it goes before the base class takes the
        // store down. The opener is put back before the fixture's own one is destroyed.
        page.reset();
        DesktopOpener::setCurrent(previousOpener);
        StoreTest::TearDown();
    }

    // Call this before show(), which waits for the answer.
    void liveFolders(const QJsonObject& answer) { engine.on({"frame-folders", "acme"}, FakeEngine::Reply::json(answer)); }

    // Builds the page and returns once its first data is in and drawn. It uses EXPECT because
    // ASSERT needs a function that returns void.
    TryDrawer& show()
    {
        page = std::make_unique<TryDrawer>(*store, acme);
        page->resize(560, 900);
        page->show();
        // A recorded problem ends the wait as well, so a failing folder answer does not run into
        // the timeout.
        EXPECT_TRUE(waitFor([&] { return store->liveFolders.contains(acme) || store->liveFoldersProblem.contains(acme); }));
        EXPECT_TRUE(waitFor([&] { return store->trials.contains(acme); }));
        QCoreApplication::processEvents();
        return *page;
    }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return page->findChild<T*>(name);
    }

    // Finds the words anywhere within a label's text. The label and each parent below the page
    // must not be hidden, so a label inside a hidden card does not count even if it is not hidden
    // itself.
    bool shows(const QString& words) const
    {
        // New pieces are shown by a later turn of the event loop; a piece taken out of the page
        // leaves it at once, so only explicitly hidden ones need looking for.
        QCoreApplication::processEvents();
        for (QLabel* label : page->findChildren<QLabel*>()) {
            bool shown = label->text().contains(words);
            for (QWidget* w = label; shown && w && w != page.get(); w = w->parentWidget())
                shown = !w->isHidden();
            if (shown)
                return true;
        }
        return false;
    }

    // Clicking a disabled button does nothing in Qt, so a test should check isEnabled where that
    // matters. A missing button ends this method but not the test that called it.
    void click(const QString& name)
    {
        auto* button = find<QAbstractButton>(name);
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TryDrawer> page;
    FakeOpener opener;
    DesktopOpener* previousOpener = nullptr;
};

// A problem is shown while its own folder is picked and not while another one is.
TEST_F(TryDrawerTest, RowsPickAndTheProblemLineFollowsItsFolder)
{
    liveFolders(QJsonObject{{"folders", QJsonArray{folderJson("/w/a", "2026-03-02T00:00:00Z"),
                                            folderJson("/w/b", "2026-03-01T00:00:00Z")}}});
    show();
    ASSERT_TRUE(find("folder:/w/a"));
    ASSERT_TRUE(find("folder:/w/b"));
    EXPECT_TRUE(shows("This engine does not hold the work folders against Live's release yet."));
    store->tryProblems.put(acme, TryProblem{QStringLiteral("/w/a"), QStringLiteral("It failed on A.")});
    QCoreApplication::processEvents();
    EXPECT_TRUE(shows("It failed on A."));
    page->findChild<QAbstractButton*>("folder:/w/b")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(page->pageState().picked, QString("/w/b"));
    // Picking a row clears the problem, as every control that changes a choice does.
    EXPECT_FALSE(store->tryProblems.contains(acme));
    // Put back because the click cleared it. The store now holds a problem for /w/a while /w/b is
    // picked, so its absence from the page comes from the folder and not from an empty store.
    store->tryProblems.put(acme, TryProblem{QStringLiteral("/w/a"), QStringLiteral("It failed on A.")});
    QCoreApplication::processEvents();
    EXPECT_FALSE(shows("It failed on A."));
    EXPECT_TRUE(find<ChoiceBlock>("folder:/w/b")->isSelected());
}

// The start button stays off until a kind of data is picked. Picking one also takes the data:none
// piece off the page.
TEST_F(TryDrawerTest, TheDataPickerAndTheStartButton)
{
    liveFolders(QJsonObject{{"folders", QJsonArray{folderJson("/w/a", "2026-03-02T00:00:00Z")}}});
    show();
    ASSERT_TRUE(find("data:none"));
    // The scripted trial status just says allowed and reports no test copy, so that choice is not
    // offered yet.
    EXPECT_FALSE(find("data:test"));
    ASSERT_TRUE(find<QAbstractButton>("startQuickLook"));
    EXPECT_FALSE(find<QAbstractButton>("startQuickLook")->isEnabled());
    click("data:live");
    EXPECT_FALSE(find("data:none"));
    EXPECT_TRUE(shows("Changes you save here are saved on Live."));
    EXPECT_TRUE(find<QAbstractButton>("startQuickLook")->isEnabled());
    // A trial that reports its test copy offers it; the refetch stays off without the pane.
    TrialStatus trial;
    trial.allowed = true;
    trial.testCopy = true;
    // Written straight into the store, with no engine call; the page has to pick up the change by
    // itself.
    store->trials.put(acme, trial);
    QCoreApplication::processEvents();
    click("data:test");
    ASSERT_TRUE(find<QAbstractButton>("refetchTestData"));
    EXPECT_FALSE(find<QAbstractButton>("refetchTestData")->isEnabled());
    EXPECT_TRUE(shows("Die Daten dieser Testkopie können hier noch nicht neu geholt werden."));
}

// A folder chosen through a link must select the row already listed for its target, and must not
// add a second one.
TEST_F(TryDrawerTest, TheFolderChooserResolvesLinksBeforeMatching)
{
    QTemporaryDir dir;
    const QString real = QDir(dir.path()).filePath("listed");
    ASSERT_TRUE(QDir().mkpath(real));
    // The temporary folder may itself lie behind a link, so the listed path is resolved too and
    // can be compared with what the page picks.
    const QString canonical = QFileInfo(real).canonicalFilePath();
    const QString link = QDir(dir.path()).filePath("alias");
    ASSERT_TRUE(QFile::link(real, link));
    const QString other = QDir(dir.path()).filePath("fresh");
    ASSERT_TRUE(QDir().mkpath(other));
    liveFolders(QJsonObject{{"folders", QJsonArray{folderJson(canonical, "2026-03-02T00:00:00Z"),
                                            folderJson("/w/b", "2026-03-03T00:00:00Z")}}});
    show();
    QString answer = link;
    // Takes answer by reference, so setting the variable later changes what the next click on
    // chooseFolder returns.
    page->setDirectoryChooser([&](QWidget*) { return std::optional<QString>(answer); });
    click("chooseFolder");
    EXPECT_EQ(page->pageState().picked, canonical);
    // This date comes from the listed entry, which shows that the row was reused and not built
    // anew from the path.
    EXPECT_EQ(page->pageState().chosen->changedAt, QString("2026-03-02T00:00:00Z"));
    EXPECT_EQ(page->findChildren<ChoiceBlock*>(QRegularExpression("^folder:")).size(), 2);
    // A folder no source knows is listed first, as a plain folder.
    answer = other;
    click("chooseFolder");
    EXPECT_EQ(page->pageState().picked, QFileInfo(other).canonicalFilePath());
    EXPECT_EQ(page->pageState().chosen->name, "fresh");
    EXPECT_TRUE(find<ChoiceBlock>("folder:" + QFileInfo(other).canonicalFilePath())->isSelected());
    // Two rows from the engine and the one just chosen.
    EXPECT_EQ(page->findChildren<ChoiceBlock*>(QRegularExpression("^folder:")).size(), 3);
    // Cancelled: nothing changes.
    page->setDirectoryChooser([](QWidget*) { return std::optional<QString>(); });
    click("chooseFolder");
    EXPECT_EQ(page->pageState().chosen->name, "fresh");
}

// The reply is held back until release, so the test can look at the page while the check is still
// running.
TEST_F(TryDrawerTest, TheCompanyTestButtonWaitsForItsCheck)
{
    liveFolders(QJsonObject{{"folders", QJsonArray{}}, {"companyTest", true}});
    engine.on({"company-test-try", "acme"}, FakeEngine::Reply().waitFor("answer").line(QJsonObject{{"error", "No Test room."}}));
    store->selected = acme;
    show();
    EXPECT_TRUE(shows("Try a work folder or the company’s signed version in Test."));
    EXPECT_TRUE(shows("No work folder beside Quorvane."));
    auto* button = find<Capsule6>("companyTest");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Try Acme in its Test room");
    click("companyTest");
    ASSERT_TRUE(engine.waitForCalls({"company-test-try", "acme"}));
    QCoreApplication::processEvents();
    // Looked up anew, not through the earlier pointer, because the page may have rebuilt the
    // button by now. The wait below checks for null first for the same reason.
    EXPECT_FALSE(find<Capsule6>("companyTest")->isEnabled());
    EXPECT_TRUE(shows("Checking the company’s Test room…"));
    engine.release("answer");
    ASSERT_TRUE(waitFor([&] { return find<Capsule6>("companyTest") && find<Capsule6>("companyTest")->isEnabled(); }));
    // The engine's error text reaches the page, and the button is on again for another try.
    EXPECT_TRUE(shows("No Test room."));
}

// Follows a request that has reached the test-room stage.
TEST_F(TryDrawerTest, TheRoomCardFollowsTheRequest)
{
    // Branch and folder match the one listed folder, which ties the request to its row. The
    // askedAt value cannot be read as a date, so the card is expected to show it as it stands.
    QJsonObject request{{"branch", "chg/checkout"}, {"commit", "abc"}, {"folder", "/w/a"}, {"title", "Checkout fix"},
        {"company", "acme"}, {"askedAt", "not a date"}, {"stage", "test-room"},
        {"testRoom", QJsonObject{{"version", "2.5.0-rc.1"}, {"at", "2026-03-02T10:00:00Z"}}}};
    liveFolders(QJsonObject{{"folders", QJsonArray{folderJson("/w/a", "2026-03-02T00:00:00Z", "chg/checkout")}},
        {"requests", QJsonArray{request}},
        {"testRoom", QJsonObject{{"room", "qv-compose-test"}, {"address", "https://shared.example.com/start"}}}});
    // An empty list of places, put in by hand, so the page has an entry for this company without a
    // load.
    store->places.put(acme, std::vector<PlaceView>{});
    show();
    EXPECT_TRUE(shows("Asked not a date"));
    EXPECT_TRUE(shows("In the candidate 2.5.0-rc.1"));
    // The sentence names just the host of the address, while the button below opens the full
    // address with its path.
    EXPECT_TRUE(shows("Checkout fix runs in Shared Test at shared.example.com, on synthetic data."));
    EXPECT_FALSE(find("withdraw"));
    click("openShared");
    EXPECT_EQ(opener.opened, QList<QUrl>{QUrl("https://shared.example.com/start")});
    ASSERT_TRUE(find("answerRelease"));
}

} // namespace
