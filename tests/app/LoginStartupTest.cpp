/*
 * Checks how the program opens at login: the autostart entry that turns it on, the question asked
 * at the first launch, and the start of the chosen companies. Whether the item is on is read from
 * the entry file, while the answer to the question and the chosen company ids are kept apart from
 * it, so a test can set up each combination. The tests work from the inside out: first the entry
 * and settings alone, then whole launches through AppDelegate, and last the Store's part without a
 * delegate. For a launch, engine replies and login settings have to be in place beforehand.
 */
#include "ShellTestKit.h"

#include "AppDelegate.h"
#include "DesktopEntry.h"
#include "DesktopExec.h"
#include "LoginStartup.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace ShellTestKit;

namespace {

const QStringList statusWords{"status"};

// Writes the entry's text as given, past setEnabled, so a test can set up content of its own.
// QFile does not create missing folders, so the autostart folder is made first.
void writeEntry(const QByteArray& text)
{
    QDir().mkpath(QFileInfo(LoginStartup::entryPath()).absolutePath());
    QFile file(LoginStartup::entryPath());
    // A fatal assertion needs a function returning void and leaves just that function, so the
    // calling test goes on after a failure here.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed as it goes out of scope, before the caller asks for the
    // status.
    file.write(text);
}

} // namespace

class LoginItem : public ShellTest {};

TEST_F(LoginItem, IsAnAutostartEntryInTheUsersConfiguration)
{
    // Follows the XDG rule for the configuration folder: .config in the home folder stands in when
    // the variable is not set.
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + "/.config");
    EXPECT_EQ(LoginStartup::entryPath(), config + "/autostart/quorvane.desktop");
    EXPECT_EQ(LoginStartup::status(), LoginStartup::Status::notRegistered);

    LoginStartup::setEnabled(true);
    EXPECT_EQ(LoginStartup::status(), LoginStartup::Status::enabled);
    // Turning the item on also counts as an answer to the first-run question.
    EXPECT_TRUE(LoginStartup::answered());
    const std::optional<DesktopEntry> entry = DesktopEntry::read(LoginStartup::entryPath());
    ASSERT_TRUE(entry);
    EXPECT_TRUE(entry->isLaunchableApplication());
    // Comparing the words after splitting, not the raw line, leaves the quoting to the writer and
    // checks just what would be run.
    const std::optional<QStringList> words = DesktopExec::split(*entry->string("Exec"));
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, (QStringList{QCoreApplication::applicationFilePath(), "--login-item"}));

    LoginStartup::setEnabled(false);
    // Turning it off removes the file instead of leaving an entry marked as hidden.
    EXPECT_FALSE(QFile::exists(LoginStartup::entryPath()));
    EXPECT_EQ(LoginStartup::status(), LoginStartup::Status::notRegistered);
}

TEST_F(LoginItem, NamesTheInstalledIconAndPassesTheDesktopsCheck)
{
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validate.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    // The space, the quotes and the percent sign each need their own treatment in an Exec line, so
    // the validator sees an entry with all of them.
    LoginStartup::setEnabled(true, QDir::homePath() + QStringLiteral("/odd \"folder\" 100%/quorvane"));
    const std::optional<DesktopEntry> entry = DesktopEntry::read(LoginStartup::entryPath());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->string("Icon"), QStringLiteral("quorvane"));

    QProcess check;
    // Brings both output streams together, so a warning is noticed on either one.
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(validate, {LoginStartup::entryPath()});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    // Warnings may be printed with exit code 0, so the output has to be empty too. The readAll in
    // the check above runs only if that check fails, so nothing has been taken from the output
    // before this.
    EXPECT_EQ(check.readAll().trimmed(), QByteArray()) << "warnings from desktop-file-validate";
}

TEST_F(LoginItem, QuotesAnyProgramPathSoItStartsUnchanged)
{
    const QStringList paths{
        "/opt/Quorvane/bin/quorvane",
        "/home/ada/My Apps/quorvane",
        R"(/home/ada/odd "quoted" $HOME `tick` back\slash/quorvane)",
        "/home/ada/100%/quorvane",
        "/home/ada/Prüfung ’’/quorvane",
    };
    for (const QString& path : paths) {
        LoginStartup::setEnabled(true, path);
        const std::optional<DesktopEntry> entry = DesktopEntry::read(LoginStartup::entryPath());
        ASSERT_TRUE(entry) << path.toStdString();
        // Expands the Exec line with no files to open. A percent sign introduces a field code
        // there and has to be doubled in the entry, so "100%" comes back whole only if the writer
        // did that.
        const std::optional<QList<QStringList>> lines = DesktopExec::commands(*entry, {});
        ASSERT_TRUE(lines && lines->size() == 1) << path.toStdString();
        EXPECT_EQ(lines->front(), (QStringList{path, "--login-item"})) << path.toStdString();
    }
}

TEST_F(LoginItem, RefusesAPathItCannotWriteAndLeavesTheAnswerAlone)
{
    try {
        // The entry format is made of lines, so a raw line break in the path would end the Exec
        // value early.
        LoginStartup::setEnabled(true, "/home/ada/two\nlines/quorvane");
        FAIL() << "no failure";
    } catch (const LoginStartup::Failure& failure) {
        EXPECT_FALSE(failure.userText().isEmpty());
    }
    // The refusal has to come before anything is changed: no file is left behind, and the question
    // still counts as unanswered.
    EXPECT_FALSE(QFile::exists(LoginStartup::entryPath()));
    EXPECT_FALSE(LoginStartup::answered());
}

TEST_F(LoginItem, AHiddenEntryIsNotEnabled)
{
    // In the desktop entry format Hidden=true means that the entry is to be treated as deleted.
    // The second text differs just in that value, so the changed status is owed to it.
    writeEntry("[Desktop Entry]\nType=Application\nName=Quorvane\nExec=/usr/bin/quorvane --login-item\nHidden=true\n");
    EXPECT_EQ(LoginStartup::status(), LoginStartup::Status::notRegistered);
    writeEntry("[Desktop Entry]\nType=Application\nName=Quorvane\nExec=/usr/bin/quorvane --login-item\nHidden=false\n");
    EXPECT_EQ(LoginStartup::status(), LoginStartup::Status::enabled);
}

TEST_F(LoginItem, KeepsTheChosenCompaniesSorted)
{
    EXPECT_TRUE(LoginStartup::companyIDs().empty());
    LoginStartup::setCompanyIDs({"zeta", "alpha", "mid"});
    // Given as zeta, alpha, mid and stored in ascending order. The raw setting is read here
    // because companyIDs() returns a set, which would be sorted in any case.
    EXPECT_EQ(QSettings().value("loginStartupCompanyIDs").toStringList(), (QStringList{"alpha", "mid", "zeta"}));
    EXPECT_EQ(LoginStartup::companyIDs(), (std::set<QString>{"alpha", "mid", "zeta"}));
    LoginStartup::setCompanyIDs({"solo"});
    EXPECT_EQ(LoginStartup::companyIDs(), std::set<QString>{"solo"});
    LoginStartup::setCompanyIDs({});
    EXPECT_TRUE(LoginStartup::companyIDs().empty());
    // A stored value that is no list has to read as no companies, not as a company called 7.
    QSettings().setValue("loginStartupCompanyIDs", 7);
    EXPECT_TRUE(LoginStartup::companyIDs().empty());
}

// The first-run question and the start by the login item, through the application delegate.
class LoginLaunch : public ShellTest {
protected:
    std::unique_ptr<AppDelegate> delegate;

    // Runs the two launch steps in the order of a real start. To play a second start, a test
    // resets the delegate first, as the new one would otherwise be built while the old one is
    // alive.
    AppDelegate& launch(bool loginLaunch)
    {
        delegate = std::make_unique<AppDelegate>();
        delegate->willFinishLaunching();
        delegate->didFinishLaunching(loginLaunch);
        return *delegate;
    }

    // Polls until the question shows and returns null if it does not come in time, so a test that
    // expects no question passes a shorter time. The box is known by its text, which keeps other
    // alerts from being taken for it. The caller does not own it.
    QMessageBox* question(int milliseconds = 3000)
    {
        QMessageBox* found = nullptr;
        waitFor(
            [&] {
                for (QMessageBox* box : shownBoxes())
                    if (box->text() == "Open Quorvane at login?")
                        found = box;
                return found != nullptr;
            },
            milliseconds);
        return found;
    }

    void TearDown() override
    {
        // The delegate and what it holds go before the base class takes the test environment down.
        delegate.reset();
        ShellTest::TearDown();
    }
};

TEST_F(LoginLaunch, AsksOnceWhetherToOpenAtLogin)
{
    engine.on(statusWords, statusReply({}));
    launch(false);
    QMessageBox* box = question();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->informativeText(),
        "Quorvane can open when you sign in to this Mac. In Settings → General, choose which companies to start with it.");
    EXPECT_TRUE(buttonTexts(*box).contains("Don’t Open"));
    EXPECT_TRUE(buttonTexts(*box).contains("Open at Login"));
    // Return presses the default button, so confirming without reading leaves the item off.
    EXPECT_EQ(box->defaultButton()->text(), "Don’t Open");
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);

    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return shownBoxes().empty(); }));
    EXPECT_TRUE(LoginStartup::answered());
    EXPECT_EQ(LoginStartup::status(), LoginStartup::Status::notRegistered);

    // The next start does not ask again.
    delegate.reset();
    // The first delegate is gone, so what keeps the question away has to be the stored answer.
    launch(false);
    EXPECT_EQ(question(500), nullptr);
}

TEST_F(LoginLaunch, OpenAtLoginTurnsTheItemOn)
{
    engine.on(statusWords, statusReply({}));
    launch(false);
    QMessageBox* box = question();
    ASSERT_NE(box, nullptr);
    buttonNamed(*box, "Open at Login")->click();
    ASSERT_TRUE(waitFor([] { return shownBoxes().empty(); }));
    EXPECT_TRUE(LoginStartup::answered());
    EXPECT_EQ(LoginStartup::status(), LoginStartup::Status::enabled);
    EXPECT_FALSE(delegate->store().message().has_value());
}

TEST_F(LoginLaunch, AnItemThatCannotBeWrittenIsReportedAndNotAskedAgain)
{
    engine.on(statusWords, statusReply({}));
    // Something that is no file stands where the entry goes.
    QDir().mkpath(LoginStartup::entryPath());
    launch(false);
    QMessageBox* box = question();
    ASSERT_NE(box, nullptr);
    buttonNamed(*box, "Open at Login")->click();
    ASSERT_TRUE(waitFor([&] { return delegate->store().message().has_value(); }));
    // Just the beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(delegate->store().message()->startsWith("Quorvane could not write its login item: "));
    // The answer counts although the write failed. A failed setEnabled alone leaves it unset, as
    // the test with the line break in its path shows, so the question has to record it separately.
    EXPECT_TRUE(LoginStartup::answered());
    EXPECT_EQ(LoginStartup::status(), LoginStartup::Status::notRegistered);
    // A folder left here would stand in the way of the next entry to be written.
    QDir(LoginStartup::entryPath()).removeRecursively();
}

TEST_F(LoginLaunch, AnItemAlreadyOnCountsAsAnswered)
{
    engine.on(statusWords, statusReply({}));
    LoginStartup::setEnabled(true);
    // setEnabled has just marked the question as answered. Taking that back gives the case wanted
    // here, an item that is on with no answer stored.
    LoginStartup::setAnswered(false);
    launch(false);
    EXPECT_EQ(question(500), nullptr);
    EXPECT_TRUE(LoginStartup::answered());
}

TEST_F(LoginLaunch, StartsTheChosenCompaniesInAscendingOrderAndAsksNothing)
{
    engine.on(statusWords, statusReply({StatusFixture::company("zeta", "problem"), StatusFixture::company("mid", "running"),
                               StatusFixture::company("alpha", "stopped"), StatusFixture::company("beta", "external")}));
    engine.on({"start", "alpha"}, FakeEngine::Reply::json(StatusFixture::company("alpha", "starting")));
    engine.on({"start", "zeta"}, FakeEngine::Reply::json(StatusFixture::company("zeta", "starting")));
    LoginStartup::setEnabled(true);
    LoginStartup::setAnswered(false);
    // Of the five, alpha (stopped) and zeta (problem) are to be started. Mid already runs, beta is
    // external, and gone is not in the status at all.
    LoginStartup::setCompanyIDs({"zeta", "mid", "gone", "beta", "alpha"});

    launch(true);
    // Zeta comes last in ascending order, so once its call is in the log alpha's has to be there
    // too.
    ASSERT_TRUE(engine.waitForCalls({"start", "zeta"}));
    std::vector<QStringList> starts;
    // Dismiss calls are collected as well, so clearing zeta's problem before starting it would
    // show up as an extra entry.
    for (const FakeEngine::Call& call : engine.calls())
        if (call.words.value(0) == "start" || call.words.value(0) == "dismiss")
            starts.push_back(call.words);
    EXPECT_EQ(starts, (std::vector<QStringList>{{"start", "alpha"}, {"start", "zeta"}}));
    EXPECT_EQ(question(300), nullptr);
    // An ordinary launch with the item on records an answer; a launch by the login item leaves it
    // as it was.
    EXPECT_FALSE(LoginStartup::answered());
}

TEST_F(LoginLaunch, ALoginLaunchWithTheItemOffStartsNothing)
{
    engine.on(statusWords, statusReply({StatusFixture::company("alpha", "stopped")}));
    // A company is chosen and stopped, so the missing item is what has to prevent its start.
    LoginStartup::setCompanyIDs({"alpha"});
    launch(true);
    ASSERT_TRUE(engine.waitForCalls(statusWords));
    EXPECT_EQ(question(500), nullptr);
    EXPECT_EQ(calls({"start", "alpha"}), 0);
    EXPECT_FALSE(delegate->store().pendingLoginStarts.has_value());
}

// The store's side of the login start.
class LoginStart : public ShellTest {};

TEST_F(LoginStart, WithNothingChosenAsksForNoRead)
{
    engine.on(statusWords, statusReply({StatusFixture::company("alpha")}));
    Store& s = start();
    const int before = calls(statusWords);
    s.scheduleLoginStart();
    EXPECT_FALSE(s.pendingLoginStarts.has_value());
    QTest::qWait(100);
    // A poll may fall in this time; an asked-for read would come on top of it.
    EXPECT_LE(calls(statusWords), before + 1);
}

TEST_F(LoginStart, WithAStatusKnownReadsAgainAndStarts)
{
    engine.on(statusWords, statusReply({StatusFixture::company("alpha")}));
    engine.on({"start", "alpha"}, FakeEngine::Reply::json(StatusFixture::company("alpha", "starting")));
    Store& s = start();
    // Chosen after start(), so the pending set below comes from scheduleLoginStart and not from
    // anything done earlier.
    LoginStartup::setCompanyIDs({"alpha"});
    s.scheduleLoginStart();
    EXPECT_TRUE(s.pendingLoginStarts.has_value());
    ASSERT_TRUE(engine.waitForCalls({"start", "alpha"}));
    // The ids stop being pending by the time the start call goes out, so a later status cannot
    // start them again. Busy lasts longer, until the reply has been dealt with.
    EXPECT_FALSE(s.pendingLoginStarts.has_value());
    EXPECT_TRUE(waitFor([&] { return !s.busy.contains(QString("alpha")); }));
}

TEST_F(LoginStart, AStartedThroughDeviceAccessCompanyGetsNoMessage)
{
    QJsonObject clinic = StatusFixture::company("clinic", "stopped");
    clinic["companyDataOnly"] = true;
    engine.on(statusWords, statusReply({clinic}));
    engine.on({"local-start", "clinic"}, FakeEngine::Reply::json(QJsonObject{{"state", "starting"}}));
    Store& s = start();
    awaitTask(s.startLoginCompanies({"clinic"}));
    EXPECT_FALSE(s.message().has_value());
    EXPECT_FALSE(s.busy.contains(QString("clinic")));
    // A company with device access is started by local-start; the plain start command must not be
    // used for it.
    EXPECT_EQ(calls({"start", "clinic"}), 0);
}

TEST_F(LoginStart, ADeviceAccessCompanyThatDoesNotStartIsNamedInOneSentence)
{
    QJsonObject clinic = StatusFixture::company("clinic", "stopped");
    clinic["companyDataOnly"] = true;
    engine.on(statusWords, statusReply({clinic}));
    // The command itself succeeds, but the state it reports is still stopped, so success has to be
    // judged by the state.
    engine.on({"local-start", "clinic"}, FakeEngine::Reply::json(QJsonObject{{"state", "stopped"}}));
    Store& s = start();
    awaitTask(s.startLoginCompanies({"clinic"}));
    ASSERT_TRUE(s.message().has_value());
    // The expected sentence follows the presence: an empty line gives "Clinic did not start. Open
    // Quorvane to see what it needs.", any other line is put in the middle and followed by "Open
    // Quorvane to continue."
    const QString line = s.presence(s.companies().front()).line;
    EXPECT_EQ(*s.message(), "Clinic did not start. "
            + (line.isEmpty() ? QString("Open Quorvane to see what it needs.") : line + " Open Quorvane to continue."));
    EXPECT_FALSE(s.busy.contains(QString("clinic")));
}

TEST_F(LoginStart, AFailedStartLeavesItsTextAndTheNextCompanyStillStarts)
{
    QJsonObject clinic = StatusFixture::company("clinic", "stopped");
    clinic["companyDataOnly"] = true;
    engine.on(statusWords, statusReply({clinic, StatusFixture::company("dock", "stopped")}));
    engine.on({"local-start", "clinic"}, FakeEngine::Reply::error("This computer has no key for Clinic."));
    engine.on({"start", "dock"}, FakeEngine::Reply::error("Dock did not answer."));
    Store& s = start();
    // Dock is written first, yet clinic is started first because the order is ascending. That is
    // why dock's text is the one left at the end.
    awaitTask(s.startLoginCompanies({"dock", "clinic"}));
    EXPECT_EQ(calls({"start", "dock"}), 1);
    // Each message replaces the one before: the last company's stays.
    EXPECT_EQ(s.message(), std::optional<QString>("Dock did not answer."));
    // A failed start has to release its company too, or it would stay busy for good.
    EXPECT_TRUE(s.busy().empty());
}
