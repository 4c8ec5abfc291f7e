/*
 * Walks the setup window through its steps, from the welcome at step 0 over the company, the
 * checks and getting the company to the ready step 4, and checks what it shows and which engine
 * commands it sends. A test scripts the replies, calls open() for a store and a window, and moves
 * on with press() and the step helpers, which build on one another. The scripted engine records
 * its calls, so many checks count commands. Replies can be changed while the window is open, which
 * is how a company goes from starting to running under it.
 */
#include "AwaitTask.h"
#include "DesktopApps.h"
#include "DesktopOpener.h"
#include "DevToolsInstaller.h"
#include "EngineProcesses.h"
#include "FakeApps.h"
#include "FakeDevTools.h"
#include "FakeEngine.h"
#include "FakeOpener.h"
#include "FakeSchemeHandlers.h"
#include "Ink.h"
#include "ProgressList.h"
#include "SchemeHandlers.h"
#include "SetupChecks.h"
#include "SetupView.h"
#include "StatusFixture.h"
#include "Store.h"

#include <QAbstractButton>
#include <QDir>
#include <QJsonArray>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds this through the argument's own namespace, so it has to stand outside the
// unnamed one below. With it, a failed comparison prints the text itself.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

// The event loop keeps turning during the wait, so processes, timers and redraws go on. It gives
// false when the time runs out.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000)
{
    return QTest::qWaitFor(condition, milliseconds);
}

// The label and the detail are made from the id. An empty fix leaves the key out, and such a check
// gets no button.
QJsonObject check(const QString& id, bool ok, const QString& fix = {})
{
    QJsonObject c{{"id", id}, {"label", id + " label"}, {"ok", ok}, {"detail", id + " detail"}};
    if (!fix.isEmpty())
        c["fix"] = fix;
    return c;
}

// Step "a" gets "a label" and "a detail", the texts the expectations below spell out. The action
// is left out unless one is given.
QJsonObject step(const QString& id, const QString& state, const QJsonObject& action = {})
{
    QJsonObject s{{"id", id}, {"label", id + " label"}, {"state", state}, {"kind", "prepare"}, {"detail", id + " detail"}};
    if (!action.isEmpty())
        s["action"] = action;
    return s;
}

const QJsonObject logAction{{"surface", "command"}, {"args", QJsonArray{"log", "acme", "--lines", "300"}}};

// Whether the company counts as prepared is said by done alone, not worked out from the steps, so
// a test can combine the two freely. Without next the key is missing from the answer, which the
// window must cope with.
QJsonObject prepared(bool done, const QJsonArray& steps, const std::optional<QJsonObject>& next = {},
                     const QString& company = "acme", bool localReady = true)
{
    QJsonObject r{{"company", company}, {"dir", "/srv/acme"}, {"prepared", done}, {"localReady", localReady},
                  {"steps", steps}};
    if (next)
        r["next"] = *next;
    return r;
}

QStringList texts(const std::vector<ProgressRow>& rows)
{
    QStringList out;
    // The first test asks whether the row has a state at all, the second what it is: no state
    // gives …, true gives ✓ and false gives ✗.
    for (const ProgressRow& row : rows)
        out << row.label + (row.state ? (*row.state ? " ✓" : " ✗") : " …");
    return out;
}

// The setup window as the program makes it, on the scripted engine, with every desktop service a
// fake so nothing on the test machine opens.
class SetupTest : public ::testing::Test {
protected:
    FakeEngine engine;
    FakeOpener opener;
    FakeApps apps;
    FakeSchemeHandlers schemes;
    FakeDevTools devTools;
    std::unique_ptr<Store> store;
    std::unique_ptr<SetupView> view;
    QString folder = QDir::homePath() + "/companies/acme";

    void SetUp() override
    {
        Ink::setDark(true);
        DesktopOpener::setCurrent(&opener);
        DesktopApps::setCurrent(&apps);
        SchemeHandlers::setCurrent(&schemes);
        DevToolsInstaller::setCurrent(&devTools);
        QDir().mkpath(folder);
        // One passing check is the default, enough for toGetCompany() to go on. A test that needs
        // other checks scripts the same command again before open().
        engine.on({"setup"}, FakeEngine::Reply::json(QJsonArray{check("node", true)}));
    }

    void TearDown() override
    {
        // The view refers to the store, so it goes first. Both go before the fakes are withdrawn,
        // so that neither is left running without them.
        view.reset();
        store.reset();
        DesktopOpener::setCurrent(nullptr);
        DesktopApps::setCurrent(nullptr);
        SchemeHandlers::setCurrent(nullptr);
        DevToolsInstaller::setCurrent(nullptr);
    }

    // May be called again while the window is open: status reads from then on get the new list.
    void status(const std::vector<QJsonObject>& companies)
    {
        engine.on({"status"}, FakeEngine::Reply::json(StatusFixture::status(companies)));
    }

    // The status is scripted before the store exists, because the store reads it without being
    // asked. The helper returns with the first reading and the probing of commands behind it and
    // the window exposed. A failed ASSERT in here is recorded but leaves only this helper, not the
    // test that called it.
    void open(const std::vector<QJsonObject>& companies = {})
    {
        status(companies);
        store = std::make_unique<Store>();
        ASSERT_TRUE(waitFor([&] { return store->status().has_value() && store->statusRefresh.idle(); }));
        ASSERT_TRUE(waitFor([&] { return EngineProcesses::commandsProbed(engine); }));
        view = std::make_unique<SetupView>(*store);
        // Answers with the fixture's folder in place of a dialog, which would wait for a person.
        view->setFolderChooser([this](QWidget*) { return std::optional<QString>(folder); });
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Sends a real mouse click, which a hidden or disabled button would not act on. Checking both
    // first turns a click without effect into a failure that names the button.
    void press(QAbstractButton* button)
    {
        ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
        ASSERT_TRUE(button->isEnabled()) << button->text().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Welcome, then the company step.
    void toCompanyStep()
    {
        press(view->mainButton());
        ASSERT_EQ(view->step(), 1);
    }

    // Through the checks to the "Get Company" step, which starts at once.
    void toGetCompany()
    {
        press(view->mainButton());
        ASSERT_EQ(view->step(), 2);
        // The window has to have received the checks before the next press. This needs a scripted
        // answer with at least one check in it; an empty list would run into the time limit.
        ASSERT_TRUE(waitFor([&] { return !view->checks().empty(); }));
        press(view->mainButton());
        ASSERT_EQ(view->step(), 3);
    }

    // The checks arrived and their rows are shown (new rows show on the next turn of the loop).
    bool checksShown(std::size_t count)
    {
        return waitFor([&] {
            QCoreApplication::processEvents();
            return view->checks().size() == count;
        });
    }

    bool settled()
    {
        // This is true at once when no attempt is under way, so it belongs after the press that
        // begins one. It says that the attempt has ended, not that it went well.
        return waitFor([&] { return !view->working(); });
    }

    // A folder of this computer chosen and prepared with `answer`.
    void prepareFolder(const QJsonObject& answer)
    {
        // Scripted before the first press, since the command is sent as soon as step 3 is reached.
        // Whether the window then stays at step 3 or goes on to 4 depends on the answer.
        engine.on({"setup", "--folder", folder, "--resume"}, FakeEngine::Reply::json(answer));
        toCompanyStep();
        press(view->folderButton());
        toGetCompany();
        ASSERT_TRUE(settled());
    }
};

TEST_F(SetupTest, AddressOfSpacesEnablesContinueAndGoesToTheCloneAsTyped)
{
    open();
    EXPECT_EQ(view->title(), "Welcome to Quorvane");
    EXPECT_FALSE(view->backButton()->isVisible());
    toCompanyStep();
    EXPECT_EQ(view->title(), "Which company?");
    EXPECT_TRUE(view->backButton()->isVisible());
    EXPECT_FALSE(view->mainButton()->isEnabled());
    // Three spaces count as an address. They are not trimmed away, so the engine gets them as
    // typed and it is the engine that refuses them.
    QTest::keyClicks(view->addressField(), "   ");
    EXPECT_TRUE(view->mainButton()->isEnabled());

    engine.on({"clone", "   "}, FakeEngine::Reply::error("That is not a company address."));
    toGetCompany();
    // Read straight after the press, with no turn of the event loop between, so the clone is still
    // under way.
    EXPECT_EQ(view->mainButton()->text(), "Working…");
    EXPECT_FALSE(view->mainButton()->isEnabled());
    EXPECT_EQ(texts(view->progress()), QStringList{"Getting the company from GitHub …"});
    ASSERT_TRUE(settled());

    EXPECT_EQ(engine.callsOf({"clone", "   "}).size(), 1u);
    EXPECT_EQ(texts(view->progress()), QStringList{"Getting the company from GitHub ✗"});
    EXPECT_EQ(view->failed(), "That is not a company address.");
    EXPECT_TRUE(view->failedLine()->isVisible());
    EXPECT_EQ(view->mainButton()->text(), "Try Again");
    EXPECT_TRUE(view->mainButton()->isEnabled());
    // The preparation answer was cleared when the attempt began: no log to show.
    EXPECT_FALSE(view->logButton()->isVisible());
    EXPECT_FALSE(view->backButton()->isVisible());
    EXPECT_EQ(view->step(), 3);
}

TEST_F(SetupTest, GoBackClearsTheFailureAndStepsDownOnlyFromTheCompanyAndCheckSteps)
{
    open();
    toCompanyStep();
    QTest::keyClicks(view->addressField(), "https://github.com/acme/acme");
    press(view->mainButton());
    ASSERT_EQ(view->step(), 2);
    EXPECT_EQ(view->title(), "Check this Mac");
    // Two steps back, from the checks to the company and on to the welcome, where the button
    // itself disappears.
    press(view->backButton());
    EXPECT_EQ(view->step(), 1);
    EXPECT_EQ(view->address(), "https://github.com/acme/acme");
    press(view->backButton());
    EXPECT_EQ(view->step(), 0);
    EXPECT_FALSE(view->backButton()->isVisible());
}

TEST_F(SetupTest, AChosenFolderIsPreparedWithoutACloneEvenWithAnAddressTypedAfterIt)
{
    open({StatusFixture::company("acme")});
    toCompanyStep();
    QTest::keyClicks(view->addressField(), "https://github.com/acme/first");
    press(view->folderButton());
    EXPECT_EQ(view->folder(), folder);
    // Choosing a folder empties the address typed before it.
    EXPECT_EQ(view->address(), "");
    // Typing after the choice does not undo it: the folder still decides, so neither address is
    // cloned.
    QTest::keyClicks(view->addressField(), "https://github.com/acme/later");

    // The pause keeps the preparation running long enough for its row to be seen without a mark.
    engine.on({"setup", "--folder", folder, "--resume"},
              FakeEngine::Reply().sleep(300).line(prepared(true, {step("a", "done")})));
    toGetCompany();
    EXPECT_EQ(texts(view->progress()), QStringList{"Preparing the company folder …"});
    ASSERT_TRUE(settled());
    EXPECT_TRUE(engine.callsOf({"clone", "https://github.com/acme/later"}).empty());
    EXPECT_TRUE(engine.callsOf({"clone", "https://github.com/acme/first"}).empty());
    EXPECT_EQ(engine.callsOf({"setup", "--folder", folder, "--resume"}).size(), 1u);
    EXPECT_EQ(view->step(), 4);
}

TEST_F(SetupTest, PreparationRowsAreTheFirstThreeStepsAndAStepNotDoneShowsAsFailed)
{
    struct Case {
        QJsonArray steps;
        QStringList rows;
    };
    // The first answer has five steps and shows three. "running" and "waiting" both get ✗, because
    // the answer is final and a step in it is either done or not. An answer without steps leaves
    // no rows.
    const std::vector<Case> cases{
        {{step("a", "done"), step("b", "done"), step("c", "running"), step("d", "done"), step("e", "done")},
         {"a label ✓", "b label ✓", "c label ✗"}},
        {{step("a", "done"), step("b", "waiting")}, {"a label ✓", "b label ✗"}},
        {{}, {}},
    };
    open();
    // The clone answers with the fixture's folder, so the preparation that follows is asked for
    // under that path.
    engine.on({"clone", "https://github.com/acme/acme"}, FakeEngine::Reply::json(QJsonObject{{"dir", folder}}));
    toCompanyStep();
    QTest::keyClicks(view->addressField(), "https://github.com/acme/acme");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        engine.on({"setup", "--folder", folder, "--resume"},
                  FakeEngine::Reply::json(prepared(false, cases[i].steps, step("next", "waiting"))));
        // The first round walks through the steps. The later ones are already at step 3, where the
        // main button is Try Again.
        if (i == 0)
            toGetCompany();
        else
            press(view->mainButton());
        ASSERT_TRUE(settled());
        EXPECT_EQ(texts(view->progress()), cases[i].rows);
        EXPECT_EQ(view->failed(), "next detail");
        EXPECT_EQ(view->mainButton()->text(), "Try Again");
    }
    // Try Again after the clone prepares the cloned folder again and never clones a second time.
    EXPECT_EQ(engine.callsOf({"clone", "https://github.com/acme/acme"}).size(), 1u);
    // One preparation for each of the three rounds, against the single clone above.
    EXPECT_EQ(engine.callsOf({"setup", "--folder", folder, "--resume"}).size(), 3u);
    EXPECT_EQ(view->folder(), folder);
}

TEST_F(SetupTest, TryAgainAfterAFailedPreparationKeepsTheCloneAndDoneRowsStayDone)
{
    open();
    // Differs from the fixture's folder, so the calls counted below prove that the path came from
    // the clone's answer.
    const QString cloned = QDir::homePath() + "/clones/acme";
    engine.on({"clone", "https://github.com/acme/acme"},
              FakeEngine::Reply().sleep(200).line(QJsonObject{{"dir", cloned}}));
    // The first preparation fails and the second succeeds, while the clone is scripted to succeed
    // from the start.
    engine.onCalls({"setup", "--folder", cloned, "--resume"},
                   {FakeEngine::Reply::error("The packages did not install."),
                    FakeEngine::Reply::json(prepared(true, {step("a", "done")}))});
    toCompanyStep();
    QTest::keyClicks(view->addressField(), "https://github.com/acme/acme");
    toGetCompany();
    // The clone's row is replaced, not kept above, once the preparation begins.
    ASSERT_TRUE(waitFor([&] { return view->progress().size() == 1 && view->progress()[0].label == "Preparing the company folder"; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(texts(view->progress()), QStringList{"Preparing the company folder ✗"});
    EXPECT_EQ(view->failed(), "The packages did not install.");

    press(view->mainButton());
    // The old failure is gone as soon as the button is pressed, before the new answer can arrive.
    EXPECT_FALSE(view->failed().has_value());
    ASSERT_TRUE(settled());
    EXPECT_EQ(view->step(), 4);
    EXPECT_EQ(engine.callsOf({"clone", "https://github.com/acme/acme"}).size(), 1u);
    EXPECT_EQ(engine.callsOf({"setup", "--folder", cloned, "--resume"}).size(), 2u);
}

TEST_F(SetupTest, ShowInstallationLogOnlyForAnUnfinishedPreparationWhoseNextStepIsTheLog)
{
    struct Case {
        const char* name;
        QJsonObject answer;
        bool offered;
    };
    // "logs" is close to "log" but another word, so it must not bring up the button. The two
    // objects after it each break one other condition: the surface is not a command, or there are
    // no arguments.
    const QJsonObject otherCommand{{"surface", "command"}, {"args", QJsonArray{"logs", "acme"}}};
    const QJsonObject notCommand{{"surface", "browser"}, {"args", QJsonArray{"log"}}};
    const QJsonObject noWords{{"surface", "command"}};
    const std::vector<Case> cases{
        {"log step", prepared(false, {step("a", "done")}, step("pkg", "failed", logAction)), true},
        {"another command", prepared(false, {}, step("pkg", "failed", otherCommand)), false},
        {"not a command", prepared(false, {}, step("pkg", "failed", notCommand)), false},
        {"no words", prepared(false, {}, step("pkg", "failed", noWords)), false},
        {"no next step", prepared(false, {}), false},
        // Prepared: nothing failed, so no log, even with the log as the next step.
        {"prepared", prepared(true, {}, step("pkg", "waiting", logAction)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own store and window, and the window goes first because it refers to
        // the store.
        view.reset();
        store.reset();
        open({StatusFixture::company("acme")});
        prepareFolder(c.answer);
        EXPECT_EQ(view->logButton()->isVisible(), c.offered);
        // The button being offered does not open the box; that takes a press.
        EXPECT_FALSE(view->logBox()->isVisible());
    }
}

TEST_F(SetupTest, TheInstallationLogReadsTheNamedCommandIntoTheBoxOrShowsItsFailure)
{
    open({StatusFixture::company("acme")});
    engine.onCalls({"log", "acme", "--lines", "300"},
                   {FakeEngine::Reply::json(QJsonObject{{"lines", QJsonArray{"one <b>", "two"}}}),
                    FakeEngine::Reply::error("The log is gone.")});
    prepareFolder(prepared(false, {step("a", "done"), step("pkg", "failed")}, step("pkg", "failed", logAction)));
    EXPECT_EQ(view->failed(), "pkg detail");
    press(view->logButton());
    ASSERT_TRUE(waitFor([&] { return view->setupLog().has_value(); }));
    // The "<b>" comes out as it went in, so the log is shown as plain text and not read as markup.
    // The lines are joined by line breaks.
    EXPECT_EQ(view->logBox()->toPlainText(), "one <b>\ntwo");
    EXPECT_TRUE(view->logBox()->isVisible());
    EXPECT_TRUE(view->logBox()->isReadOnly());

    press(view->logButton());
    // The second read fails, and its sentence takes the place of the earlier lines in the same
    // box.
    ASSERT_TRUE(waitFor([&] { return view->setupLog() == "The log is gone."; }));
    EXPECT_EQ(view->logBox()->toPlainText(), "The log is gone.");

    // Try Again clears the log and the last answer before it asks anew.
    engine.on({"setup", "--folder", folder, "--resume"}, FakeEngine::Reply().waitFor("prepare").line(prepared(true, {})));
    press(view->mainButton());
    // The reply is held back until "prepare" is released, so these checks see the window in the
    // middle of the attempt.
    EXPECT_FALSE(view->setupLog().has_value());
    EXPECT_FALSE(view->logBox()->isVisible());
    EXPECT_FALSE(view->logButton()->isVisible());
    engine.release("prepare");
    ASSERT_TRUE(settled());
}

TEST_F(SetupTest, APreparedCompanyIsSelectedAndTheReadyStepSaysItsNextStep)
{
    open({StatusFixture::company("first"), StatusFixture::company("acme")});
    // The selection starts at another company, so that the change to acme can be told apart from a
    // default.
    store->selected = QString("first");
    prepareFolder(prepared(true, {step("a", "done")}, step("start", "waiting")));
    EXPECT_EQ(view->step(), 4);
    EXPECT_EQ(view->title(), "Company folder prepared");
    // The subtitle is the detail of the next step, made by step() from the id "start".
    EXPECT_EQ(view->subtitle(), "start detail");
    EXPECT_EQ(store->selected(), "acme");
    EXPECT_FALSE(view->progressView()->isVisible());
    EXPECT_FALSE(view->backButton()->isVisible());
    EXPECT_EQ(view->mainButton()->text(), "Open Studio");
    EXPECT_TRUE(view->mainButton()->isVisible());
    EXPECT_TRUE(view->doneButton()->isVisible());
}

TEST_F(SetupTest, ACompanyTheStatusDoesNotListLeavesTheSelectionAndWithoutANextStepTheSubtitleStays)
{
    open({StatusFixture::company("first")});
    store->selected = QString("first");
    // The answer names a company that the status does not list. The step still moves on to 4, but
    // there is nothing to select.
    prepareFolder(prepared(true, {}, std::nullopt, "elsewhere"));
    EXPECT_EQ(view->step(), 4);
    EXPECT_EQ(store->selected(), "first");
    EXPECT_EQ(view->subtitle(), "Quorvane stays in the menu bar.");
}

TEST_F(SetupTest, AnUnfinishedPreparationWithoutANextStepSaysSo)
{
    open();
    // All steps are done and yet the answer is not prepared. With no next step to quote, the
    // window falls back on its own sentence.
    prepareFolder(prepared(false, {step("a", "done")}));
    EXPECT_EQ(view->step(), 3);
    EXPECT_EQ(view->failed(), "Preparation needs another step.");
}

TEST_F(SetupTest, OnlyDoneWhenTheCompanyCannotRunHereYet)
{
    struct Case {
        const char* name;
        bool localReady;
        bool waitsForData;
        bool onlyDone;
    };
    // The main button needs both conditions: the preparation answer says the company is ready
    // here, and the status does not mark it as waiting for its data. The third case shows that the
    // first alone is not enough.
    const std::vector<Case> cases{
        {"ready", true, false, false},
        {"not ready here", false, false, true},
        {"waits for company data", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.reset();
        store.reset();
        QJsonObject acme = StatusFixture::company("acme");
        // This mark is part of the status, not of the preparation answer, so it has to be set
        // before open().
        if (c.waitsForData)
            acme["companyDataOnly"] = true;
        open({acme});
        prepareFolder(prepared(true, {}, std::nullopt, "acme", c.localReady));
        ASSERT_EQ(view->step(), 4);
        EXPECT_EQ(view->mainButton()->isVisible(), !c.onlyDone);
        EXPECT_TRUE(view->doneButton()->isVisible());
        QSignalSpy dismissed(view.get(), &SetupView::dismissed);
        // Return is the default button's, with the focus nowhere in particular.
        view->setFocus();
        QTest::keyClick(view.get(), Qt::Key_Return);
        // Where Done is the sole button, Return closes the window. Otherwise Return belongs to
        // Open Studio, which starts the company and leaves the window open for the moment.
        if (c.onlyDone) {
            EXPECT_EQ(dismissed.count(), 1);
            EXPECT_FALSE(view->isVisible());
        } else {
            EXPECT_EQ(dismissed.count(), 0);
            EXPECT_TRUE(engine.waitForCalls({"start", "acme"}));
        }
    }
}

TEST_F(SetupTest, FixButtonsAreTitledByTheirWordAndShownAlsoForAPassingCheck)
{
    // The agent's check passes and still carries a fix, so it keeps its button. "wand" has no
    // title of its own and gets the general "Fix…". The disk check has no fix and therefore no
    // button.
    engine.on({"setup"}, FakeEngine::Reply::json(QJsonArray{
                             check("tools", false, "devtools"), check("node", false, "node"), check("agent", true, "claude"),
                             check("login", false, "signin"), check("other", false, "wand"), check("disk", true)}));
    open();
    toCompanyStep();
    press(view->folderButton());
    press(view->mainButton());
    ASSERT_TRUE(checksShown(6));
    const std::vector<std::pair<QString, QString>> titles{
        {"tools", "Install…"}, {"node", "Install"}, {"agent", "Get Claude…"}, {"login", "Sign In…"}, {"other", "Fix…"}};
    for (const auto& [id, title] : titles) {
        QAbstractButton* button = view->checksView()->fixButton(id);
        ASSERT_NE(button, nullptr) << id.toStdString();
        EXPECT_EQ(button->text(), title);
        EXPECT_TRUE(button->isVisible());
    }
    EXPECT_EQ(view->checksView()->fixButton("disk"), nullptr);
}

TEST_F(SetupTest, FixesActThroughTheDesktopAndOnlyNodeReadsTheChecksAgain)
{
    engine.on({"setup"}, FakeEngine::Reply::json(QJsonArray{check("tools", false, "devtools"), check("agent", false, "claude"),
                                                             check("login", false, "signin"), check("other", false, "wand"),
                                                             check("node", false, "node")}));
    engine.on({"install-node"}, FakeEngine::Reply::json(QJsonObject{{"ok", true}}));
    open();
    toCompanyStep();
    press(view->folderButton());
    press(view->mainButton());
    ASSERT_TRUE(checksShown(5));
    // The checks being shown does not mean the process that read them has ended, so the test waits
    // for that before it counts.
    ASSERT_TRUE(waitFor([&] { return EngineProcesses::children() == 0; }));
    const auto reads = [&] { return engine.callsOf({"setup"}).size(); };
    ASSERT_EQ(reads(), 1u);
    SetupChecks* checks = view->checksView();

    press(checks->fixButton("tools"));
    EXPECT_EQ(devTools.asked, 1);
    press(checks->fixButton("agent"));
    EXPECT_EQ(opener.opened, QList<QUrl>{SetupChecks::agentDownloadPage()});
    // Without the agent's application its download page opens; with it, the application starts.
    press(checks->fixButton("login"));
    // No application is known yet, so this press opens a page as the one before did, which makes
    // two.
    EXPECT_EQ(opener.opened.size(), 2);
    // The scheme handler names the application and the second fake gives its place on disk. From
    // here on the sign-in button launches it.
    schemes.handlers["claude"] = "com.anthropic.claude.desktop";
    apps.installed["com.anthropic.claude.desktop"] = "/apps/claude.desktop";
    press(checks->fixButton("login"));
    press(checks->fixButton("other"));
    // One launch comes from the sign-in fix and one from "wand", and the count of opened pages
    // stays at two.
    ASSERT_EQ(apps.launches.size(), 2);
    EXPECT_EQ(apps.launches[0].desktopId, "com.anthropic.claude.desktop");
    EXPECT_TRUE(apps.launches[0].targets.isEmpty());
    EXPECT_EQ(opener.opened.size(), 2);
    // A read made by mistake would not show at once, so it gets time to turn up before the count
    // is checked.
    QTest::qWait(300);
    EXPECT_EQ(reads(), 1u);

    press(checks->fixButton("node"));
    ASSERT_TRUE(waitFor([&] { return reads() == 2u; }));
    EXPECT_EQ(engine.callsOf({"install-node"}).size(), 1u);
    // The installation worked, so no download page was opened for it.
    EXPECT_EQ(opener.opened.size(), 2);

    press(view->checksView()->checkAgainButton());
    ASSERT_TRUE(waitFor([&] { return reads() == 3u; }));
}

TEST_F(SetupTest, AnEngineThatCannotRunInstallNodeOpensTheDownloadPageAndTheChecksAreReadAgain)
{
    engine.on({"setup"}, FakeEngine::Reply::json(QJsonArray{check("node", false, "node")}));
    open();
    toCompanyStep();
    press(view->folderButton());
    press(view->mainButton());
    ASSERT_TRUE(checksShown(1));
    ASSERT_TRUE(waitFor([&] { return EngineProcesses::children() == 0; }));
    const QByteArray node = qgetenv("QUORVANE_NODE");
    // The path names no program, so the process cannot start. That is why the engine's record has
    // no install-node call below, unlike an installation that ran and failed.
    qputenv("QUORVANE_NODE", QDir::homePath().toUtf8() + "/no-such-node");
    press(view->checksView()->fixButton("node"));
    ASSERT_TRUE(waitFor([&] { return !opener.opened.isEmpty(); }));
    qputenv("QUORVANE_NODE", node);
    EXPECT_EQ(opener.opened, QList<QUrl>{SetupChecks::nodeDownloadPage()});
    EXPECT_TRUE(engine.callsOf({"install-node"}).empty());
    // The checks were read again, with the same engine that could not start: none to show.
    ASSERT_TRUE(waitFor([&] { return view->checks().empty(); }));
}

TEST_F(SetupTest, AFailedOrNullReadOfTheChecksShowsTheWaitingCardUntilCheckAgain)
{
    // The three reads in order: a null answer, an error, and at last a list with one check.
    engine.onCalls({"setup"}, {FakeEngine::Reply::json(QJsonValue::Null), FakeEngine::Reply::error("No."),
                               FakeEngine::Reply::json(QJsonArray{check("node", true)})});
    open();
    toCompanyStep();
    press(view->folderButton());
    press(view->mainButton());
    ASSERT_TRUE(engine.waitForCalls({"setup"}));
    ASSERT_TRUE(waitFor([&] { return EngineProcesses::children() == 0; }));
    // The checks are empty before and after this read, so there is no change to wait for. The
    // process has ended by now, and the pause lets the window take in its answer.
    QTest::qWait(50);
    EXPECT_TRUE(view->checks().empty());
    press(view->checksView()->checkAgainButton());
    ASSERT_TRUE(engine.waitForCalls({"setup"}, 2));
    ASSERT_TRUE(waitFor([&] { return EngineProcesses::children() == 0; }));
    QTest::qWait(50);
    EXPECT_TRUE(view->checks().empty());
    press(view->checksView()->checkAgainButton());
    ASSERT_TRUE(waitFor([&] { return view->checks().size() == 1; }));
    EXPECT_EQ(view->checksView()->fixButton("node"), nullptr);
}

class OpenStudioTest : public SetupTest {
protected:
    // Leaves the window at the ready step with acme selected and listed in the given state. The
    // company has no start of its own yet; the test scripts that reply.
    void toReady(const QString& state = "stopped")
    {
        open({StatusFixture::company("acme", state)});
        prepareFolder(prepared(true, {}));
        ASSERT_EQ(view->step(), 4);
        ASSERT_EQ(store->selected(), "acme");
    }
};

TEST_F(OpenStudioTest, StartsTheCompanyWaitsUntilItRunsThenOpensItsStudioAndCloses)
{
    // A company run from elsewhere, "external", counts as running just as "running" does.
    for (const QString running : {"running", "external"}) {
        SCOPED_TRACE(running.toStdString());
        view.reset();
        store.reset();
        engine.on({"start", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "starting")));
        engine.on({"open", "acme", "studio", "--hand-back"},
                  FakeEngine::Reply::json(QJsonObject{{"ok", true}, {"url", "http://127.0.0.1:47102/"}}));
        toReady();
        // 240 rounds of 50 ms make 12 seconds of patience, far more than the 300 ms the test holds
        // the company back.
        view->setStudioWait(240, std::chrono::milliseconds(50));
        QSignalSpy dismissed(view.get(), &SetupView::dismissed);
        // The engine's record runs on through both rounds, so the starts are compared with the
        // number from before the press.
        const std::size_t startsBefore = engine.callsOf({"start", "acme"}).size();
        // Changed after toReady() and before the press, so the window finds the company starting
        // when it begins to ask.
        status({StatusFixture::company("acme", "starting")});
        press(view->mainButton());
        ASSERT_TRUE(engine.waitForCalls({"start", "acme"}, int(startsBefore) + 1));
        // Still starting: the window waits, its button still there.
        QTest::qWait(300);
        // 300 ms is time for several rounds of 50 ms, and none of them may close the window while
        // the company is still starting.
        EXPECT_EQ(dismissed.count(), 0);
        EXPECT_TRUE(view->mainButton()->isEnabled());
        status({StatusFixture::company("acme", running)});
        ASSERT_TRUE(waitFor([&] { return dismissed.count() == 1; }));
        EXPECT_FALSE(view->isVisible());
        ASSERT_TRUE(waitFor([&] { return !opener.opened.isEmpty(); }));
        EXPECT_EQ(opener.opened.constLast(), QUrl("http://127.0.0.1:47102/"));
        // The company is started once, however many rounds the waiting takes.
        EXPECT_EQ(engine.callsOf({"start", "acme"}).size(), startsBefore + 1);
        // Emptied so that the next round's wait for an opened page cannot be met by this one.
        opener.opened.clear();
    }
}

TEST_F(OpenStudioTest, ACompanyStuckInAProblemSaysWhyAndTheWindowStays)
{
    engine.on({"start", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "problem")));
    toReady();
    // Three rounds of 20 ms, about 60 ms in all, so the waiting ends quickly.
    view->setStudioWait(3, std::chrono::milliseconds(20));
    QJsonObject stuck = StatusFixture::company("acme", "problem");
    stuck["problem"] = "The database did not start.";
    // From now on the status reports the problem with its own sentence, which the window is to
    // show word for word.
    status({stuck});
    QSignalSpy dismissed(view.get(), &SetupView::dismissed);
    press(view->mainButton());
    ASSERT_TRUE(waitFor([&] { return view->failed().has_value(); }));
    EXPECT_EQ(view->failed(), "The database did not start.");
    EXPECT_TRUE(view->failedLine()->isVisible());
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(dismissed.count(), 0);
    // The studio is not asked for when the company did not come up.
    EXPECT_TRUE(engine.callsOf({"open", "acme", "studio", "--hand-back"}).empty());

    // Without a sentence of its own the company is named; a second try starts it again.
    QJsonObject silent = StatusFixture::company("acme", "problem");
    status({silent});
    press(view->mainButton());
    // The sentence of the first try is cleared at the press, so the wait below can only be met by
    // a new one.
    EXPECT_FALSE(view->failed().has_value());
    ASSERT_TRUE(waitFor([&] { return view->failed().has_value(); }));
    // The problem has no text this time, so the sentence is built from the company's name in the
    // status.
    EXPECT_EQ(view->failed(), silent["name"].toString() + " did not start. Try again or get help.");
    EXPECT_EQ(engine.callsOf({"start", "acme"}).size(), 2u);
}

TEST_F(OpenStudioTest, ACompanyThatNeverRunsClosesTheWindowAfterTheRounds)
{
    engine.on({"start", "acme"}, FakeEngine::Reply::json(StatusFixture::company("acme", "starting")));
    toReady();
    view->setStudioWait(3, std::chrono::milliseconds(20));
    // The status stays at "starting" through the three rounds, which is neither running nor a
    // problem.
    status({StatusFixture::company("acme", "starting")});
    QSignalSpy dismissed(view.get(), &SetupView::dismissed);
    press(view->mainButton());
    ASSERT_TRUE(waitFor([&] { return dismissed.count() == 1; }));
    // Running out of rounds is not treated as a failure: the window closes without a sentence and
    // without opening the studio.
    EXPECT_FALSE(view->failed().has_value());
    EXPECT_TRUE(engine.callsOf({"open", "acme", "studio", "--hand-back"}).empty());
}

TEST_F(OpenStudioTest, WithoutACurrentCompanyNothingStarts)
{
    // The status lists no company, so the acme named by the preparation cannot be selected and
    // Open Studio has nothing to start.
    open({});
    prepareFolder(prepared(true, {}, std::nullopt, "acme"));
    ASSERT_EQ(view->step(), 4);
    QSignalSpy dismissed(view.get(), &SetupView::dismissed);
    press(view->mainButton());
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives a wrong
    // start or a closing window time to show.
    QTest::qWait(300);
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_TRUE(engine.callsOf({"start", "acme"}).empty());
}

} // namespace
