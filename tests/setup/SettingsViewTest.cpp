#include "SettingsTestKit.h"

#include "CompanySettings.h"
#include "GeneralSettings.h"
#include "LoginStartChoice.h"
#include "SettingsView.h"
#include "UserError.h"
#include "WorkshopSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

using StoreTestKit::statusReply;
using StoreTestKit::waitFor;

namespace {

QStringList shownTexts(const QWidget* root)
{
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>())
        if (shown(l, root) && !l->text().isEmpty())
            out << l->text();
    return out;
}

// The status is taken by value, so the caller's object stays as it was and can serve as the reply
// from before the change. Without a version the key is left out altogether, which is the case
// where the sources row stays hidden.
QJsonObject withFrame(QJsonObject status, const QString& frame, const QString& version = QString())
{
    status["frame"] = frame;
    if (!version.isEmpty())
        status["frameVersion"] = version;
    return status;
}

// The login item as a flag, with a failure to give when it is changed.
struct LoginItemStandIn {
    bool on = false;
    std::optional<QString> failure;
    QList<bool> asked;

    LoginItemControl control()
    {
        return {[this] { return on; }, [this](bool value) {
                    // The request is noted before a failure is thrown, and the flag changes only
                    // after that point. A failed change is therefore recorded in asked while on
                    // keeps its old value.
                    asked << value;
                    if (failure)
                        throw UserError(*failure);
                    on = value;
                }};
    }
};

} // namespace

class Settings : public StoreTestKit::StoreTest {
protected:
    FakeKeyring keyring;
    FakeOwnerApproval approval;
    // Declared after the fakes they point to, so they are destroyed first.
    ScopedCurrent<Keyring> useKeyring{&keyring};
    ScopedCurrent<OwnerApproval> useApproval{&approval};
    LoginItemStandIn loginItem;
    std::unique_ptr<SettingsView> view;

    // Needs a store, so it comes after start() or makeStore(). A second call replaces the window
    // of the first.
    SettingsView& make(WorkshopSettings::ChooseFolder choose = {})
    {
        view = std::make_unique<SettingsView>(*store, loginItem.control(), std::move(choose));
        return *view;
    }

    // Lets the store's change reach the views.
    void settle() { QTest::qWait(0); QCoreApplication::processEvents(); }

    void TearDown() override
    {
        // The window was built on *store, so it goes before the base class tears down.
        view.reset();
        StoreTest::TearDown();
    }
};

TEST_F(Settings, TabsFollowDeveloperModeAndTheSourcesFolder)
{
    // This reply waits for a release that the test does not give, so no status arrives to
    // overwrite the values set on the store by hand.
    engine.on({"status"}, FakeEngine::Reply().waitFor("never"));
    store = makeStore();
    make();

    ControlStatus noFrame;
    ControlStatus framed;
    framed.frame = QStringLiteral("/src/quorvane");
    const QStringList always{"General", "Companies"};
    struct Case {
        std::optional<ControlStatus> status;
        bool developerMode;
        QStringList tabs;
    };
    // Developer shows in developer mode or while no sources folder is known, and a missing status
    // counts as no folder. Advanced needs developer mode. The last case repeats the third after
    // both extra tabs were there, to see them go again.
    const Case cases[] = {
        {std::nullopt, false, always + QStringList{"Developer"}},
        {noFrame, false, always + QStringList{"Developer"}},
        {framed, false, always},
        {framed, true, always + QStringList{"Developer", "Advanced"}},
        {noFrame, true, always + QStringList{"Developer", "Advanced"}},
        {std::nullopt, true, always + QStringList{"Developer", "Advanced"}},
        {framed, false, always},
    };
    // One window through every case: the tabs come and go as the store changes.
    for (const Case& c : cases) {
        store->status = c.status;
        store->quickLookAllowed = c.developerMode;
        settle();
        EXPECT_EQ(view->tabLabels(), c.tabs) << c.developerMode << " " << c.status.has_value();
    }
    EXPECT_EQ(view->tabs()->width(), 560);
}

TEST_F(Settings, BeforeTheFirstStatusEveryTabSaysThereIsNothingYet)
{
    // The status stays unanswered, which holds the store in the state before its first reading.
    engine.on({"status"}, FakeEngine::Reply().waitFor("never"));
    store = makeStore();
    make();

    WorkshopSettings* developer = view->developer();
    ASSERT_TRUE(developer);
    EXPECT_EQ(developer->folderValue()->text(), "None");
    // "No Folder" is not offered, as there is no folder to take away.
    EXPECT_EQ(shownButtons(developer), QStringList{"Choose…"});
    EXPECT_FALSE(shown(developer->sourcesRow(), developer));

    EXPECT_TRUE(shownTexts(view->companies()).contains("No company yet. Add one with the setup guide."));
    EXPECT_TRUE(shown(view->general()->noCompanyLine(), view->general()));
    EXPECT_TRUE(view->general()->findChildren<QCheckBox*>().size() == 2) << "the login item and the developer switch";
}

TEST_F(Settings, CompaniesCanBeRemovedOnlyWhenNotLive)
{
    // The replies go out in the order of the calls: bolt is still listed in the second, read after
    // the refused removal, and gone from the third, read after the removal that works.
    engine.onCalls({"status"},
        {statusReply({StatusFixture::company("acme", "running"), StatusFixture::company("bolt", "stopped")}),
            statusReply({StatusFixture::company("acme", "running"), StatusFixture::company("bolt", "stopped")}),
            statusReply({StatusFixture::company("acme", "running")})});
    engine.onCalls({"remove", "bolt"},
        {FakeEngine::Reply::error("bolt is being moved."), FakeEngine::Reply::json(QJsonObject{{"removed", true}})});
    start();
    make();
    settle();

    CompanySettings* companies = view->companies();
    ASSERT_TRUE(companies->removeButton("acme") && companies->removeButton("bolt"));
    EXPECT_FALSE(companies->removeButton("acme")->isEnabled());
    EXPECT_TRUE(companies->removeButton("bolt")->isEnabled());
    EXPECT_EQ(companies->removeButton("bolt")->text(), "Remove from This Computer’s List…");

    // A failure reaches the main window's alert; the status is read again all the same.
    const int reads = calls({"status"});
    // Called directly and not through the button, so that the test can wait for the whole task,
    // the new status read included.
    awaitTask(CompanySettings::remove(store.get(), "bolt"), 30000);
    EXPECT_EQ(store->message(), QStringLiteral("bolt is being moved."));
    EXPECT_GT(calls({"status"}), reads);

    // Cleared here, so that the check for no message further down speaks of the second removal
    // alone.
    store->message = std::nullopt;
    companies->removeButton("bolt")->click();
    // The button is looked up anew at every turn, because the row it sits in goes away with the
    // company.
    ASSERT_TRUE(waitFor([&] { settle(); return companies->removeButton("bolt") == nullptr; }));
    EXPECT_EQ(engine.callsOf({"remove", "bolt"}).size(), 2u);
    EXPECT_EQ(store->message(), std::nullopt);
    EXPECT_TRUE(companies->removeButton("acme"));
}

TEST_F(Settings, DeveloperTabSetsTheFolderThroughTheEngine)
{
    QStringList answers;
    // The chooser below captures this by reference, so resetting it later makes the same chooser
    // answer as if cancelled.
    std::optional<QString> chosen = QStringLiteral("/home/dev/quorvane");
    // Developer mode on: the status says Quick look is allowed.
    QJsonObject before = StatusFixture::status({});
    before["quickLookAllowed"] = true;
    engine.onCalls({"status"}, {FakeEngine::Reply::json(before), FakeEngine::Reply::json(withFrame(before, "/home/dev/quorvane"))});
    engine.on({"frame", "/home/dev/quorvane"}, FakeEngine::Reply::json(QJsonObject{{"frame", "/home/dev/quorvane"}}));
    engine.on({"frame", "none"}, FakeEngine::Reply::error("The sources folder is in use."));
    start();
    int asked = 0;
    make([&](QWidget*) { ++asked; return chosen; });
    settle();

    WorkshopSettings* developer = view->developer();
    ASSERT_TRUE(developer);
    EXPECT_EQ(developer->folderValue()->text(), "None");
    developer->chooseButton()->click();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(engine.waitForCalls({"frame", "/home/dev/quorvane"}));
    // Developer mode on: the tab stays and shows the folder, and "No Folder"; no version, no row.
    ASSERT_TRUE(waitFor([&] { settle(); return developer->folderValue()->text() == "/home/dev/quorvane"; }));
    EXPECT_EQ(shownButtons(developer), (QStringList{"Choose…", "No Folder"}));
    EXPECT_FALSE(shown(developer->sourcesRow(), developer));
    EXPECT_EQ(view->tabLabels().count("Developer"), 1);

    // Cancelling the chooser does nothing.
    chosen.reset();
    // Counts the calls of every kind, so a needless status read after a cancelled choice would be
    // noticed too.
    const size_t callsBefore = engine.calls().size();
    developer->chooseButton()->click();
    settle();
    EXPECT_EQ(engine.calls().size(), callsBefore);

    // "No Folder" sends "none"; its failure goes to the alert.
    const int reads = calls({"status"});
    awaitTask(WorkshopSettings::set(store.get(), "none"), 30000);
    EXPECT_EQ(store->message(), QStringLiteral("The sources folder is in use."));
    EXPECT_GT(calls({"status"}), reads);
}

TEST_F(Settings, DeveloperTabShowsTheSourcesVersionAndGoesWhenModeIsOff)
{
    engine.on({"status"}, FakeEngine::Reply::json(withFrame(StatusFixture::status({}), "/src/q", "3.1.0")));
    start();
    store->quickLookAllowed = true;
    make();
    settle();
    ASSERT_TRUE(view->developer());
    EXPECT_TRUE(shown(view->developer()->sourcesRow(), view->developer()));
    EXPECT_EQ(view->developer()->sourcesValue()->text(), "Version 3.1.0");

    store->quickLookAllowed = false;
    settle();
    // The status names a sources folder, so with the mode off nothing is left to keep the
    // Developer tab.
    EXPECT_EQ(view->tabLabels(), (QStringList{"General", "Companies"}));
}

TEST_F(Settings, GeneralTabTurnsTheLoginItemAndKeepsUnknownLoginCompanies)
{
    engine.on({"status"}, statusReply({StatusFixture::company("acme"), StatusFixture::company("bolt")}));
    // "gone" is not in the status. It stands for a chosen company that the window has no toggle
    // for.
    LoginStartChoice::setCompanyIDs({"gone", "acme"});
    start();
    make();
    settle();
    GeneralSettings* general = view->general();

    EXPECT_FALSE(general->loginToggle()->isChecked());
    general->loginToggle()->click();
    EXPECT_EQ(loginItem.asked, QList<bool>{true});
    EXPECT_TRUE(general->loginToggle()->isChecked());
    EXPECT_FALSE(shown(general->loginProblemLine(), general));

    // The change fails: the sentence in red, the toggle as the system reports it.
    loginItem.failure = QStringLiteral("Quorvane could not remove its login item: Permission denied");
    general->loginToggle()->click();
    EXPECT_TRUE(general->loginToggle()->isChecked());
    EXPECT_TRUE(shown(general->loginProblemLine(), general));
    EXPECT_EQ(general->loginProblemLine()->text(), *loginItem.failure);

    ASSERT_TRUE(general->companyToggle("acme") && general->companyToggle("bolt"));
    EXPECT_FALSE(shown(general->noCompanyLine(), general));
    EXPECT_TRUE(general->companyToggle("acme")->isChecked());
    EXPECT_FALSE(general->companyToggle("bolt")->isChecked());
    general->companyToggle("bolt")->click();
    general->companyToggle("acme")->click();
    // From gone and acme, adding bolt and taking acme away leaves bolt and gone: the id without a
    // toggle is carried along.
    EXPECT_EQ(LoginStartChoice::companyIDs(), (std::set<QString>{"bolt", "gone"}));

    // The coding agent goes to the store.
    general->agentPicker()->setCurrentIndex(1);
    emit general->agentPicker()->activated(1);
    EXPECT_EQ(store->codingAgent(), "codex");
}
